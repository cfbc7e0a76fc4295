// A large price file, written here and removed afterwards, through the
// runner's reader, the plug-in and the runner's writer to a file: the table
// must be, byte for byte, the one built here without them, from the prices
// the file was written from, the host and plug-in driven directly and the
// table spelled by the tests' own model of it. Batch and live, the size of
// the input known beforehand or not, the table formatted on one thread and
// on several; some dates quoted, one holding a comma, so that quotes and
// line ends fall on block boundaries.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/expected_table.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/output/output_file.h"
#include "tools/wma_run/output/table_writer.h"
#include "tools/wma_run/system/files.h"

namespace {

constexpr std::size_t Bars = 300000;

struct CFileBar {
  std::string DateInFile;  // as the file spells it
  std::string Date;        // the text it stands for
  std::int64_t Cents;
};

std::vector<CFileBar> MakeBars() {
  CPriceWalk walk;
  walk.Step = 1.5;
  walk.Denominator = 100.0;
  walk.Floor = 0.01;
  walk.Seed = 3;
  const std::vector<double> closes = WalkCloses(Bars, walk);
  std::vector<CFileBar> bars;
  for (std::size_t bar = 0; bar < Bars; ++bar) {
    char date[16];
    std::snprintf(date, sizeof date, "%04zu-%02zu-%02zu", 1900 + bar / 336 % 200, 1 + bar / 28 % 12, 1 + bar % 28);
    CFileBar fileBar{date, date, std::llround(closes[bar] * 100.0)};
    if (bar % 997 == 0) fileBar.DateInFile = "\"" + fileBar.Date + "\"";
    if (bar == Bars / 2) {
      fileBar.DateInFile = "\"mid, \"\"year\"\"\"";
      fileBar.Date = "mid, \"year\"";
    }
    bars.push_back(fileBar);
  }
  return bars;
}

std::string Cents(std::int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes of another source, their number unknown beforehand.
class CUnsizedSource : public CByteSource {
 public:
  explicit CUnsizedSource(CByteSource& bytes) : Bytes_(bytes) {}
  std::string Name() const override { return Bytes_.Name(); }
  std::size_t Read(char* buffer, std::size_t size) override { return Bytes_.Read(buffer, size); }

 private:
  CByteSource& Bytes_;
};

// Creates an empty file in the temporary folder under a name of its own,
// made from name, and returns its path.
std::string UniqueFile(const std::string& name) {
  std::string path;
  std::string reason;
  std::FILE* const file = CreateFileBeside(::testing::TempDir() + name, path, reason);
  if (file == nullptr) throw std::runtime_error("cannot create a file beside " + name + ": " + reason);
  std::fclose(file);
  return path;
}

class LargeFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Names of their own, so that runs side by side (two builds' suites)
    // keep to their own files.
    Input = UniqueFile("wma-large-bars.csv");
    Output = UniqueFile("wma-large-table.csv");
    std::ofstream out(Input, std::ios::binary);
    out << "Date,Open,High,Low,Close,Volume\r\n";
    std::vector<double> closes;
    for (const CFileBar& bar : MakeBars()) {
      const std::string close = Cents(bar.Cents);
      out << bar.DateInFile << ',' << close << ',' << close << ',' << close << ',' << close << ",100\r\n";
      closes.push_back(static_cast<double>(bar.Cents) / 100.0);
      Dates.push_back(bar.Date);
    }
    Closes = closes;
  }

  static void TearDownTestSuite() {
    std::remove(Input.c_str());
    std::remove(Output.c_str());
  }

  // The table built from the closes, the host and the plug-in alone.
  static std::string Expected(const CRunOptions& options) {
    std::vector<CBar> bars;
    for (double close : Closes) {
      CBar bar;
      bar.Open = bar.High = bar.Low = bar.Close = close;
      bars.push_back(bar);
    }
    CHostData host(options.Live ? std::vector<CBar>{} : bars);
    if (options.Length) host.SetInput(*options.Length);
    host.Data()->CurBar = options.StartBar;
    if (options.Live) {
      for (const CBar& bar : bars) {
        host.AppendBar(bar);
        TestPlugin().Execute()(host.Data());
      }
    } else {
      TestPlugin().Execute()(host.Data());
    }
    const CHostPlot* const line = host.FindPlot("WMA");
    std::string table = expected::Header({"WMA"});
    for (std::size_t bar = 0; bar < Closes.size(); ++bar) {
      table += expected::Row(bar, Dates[bar], Closes[bar], {expected::Cell(line, bar)});
    }
    return table;
  }

  // The table as the runner writes it with -o, from the file or from a
  // source whose size is not known beforehand, as a pipe's is not.
  static std::string Runner(const CRunOptions& options, unsigned threads, bool sized) {
    CFileSource file(Input);
    CUnsizedSource unsized(file);
    CPriceTable table = ReadPriceCsv(sized ? static_cast<CByteSource&>(file) : unsized);
    const CRun run = RunPlugin(TestPlugin().Execute(), std::move(table.Bars), options);
    CWriteOptions writing;
    writing.Threads = threads;
    COutputFile out(Output);
    WriteTable(table.Dates, *run.Host, out, writing);
    out.Commit();
    return ReadFile(Output);
  }

  static std::string Input;
  static std::string Output;
  static std::vector<double> Closes;
  static std::vector<std::string> Dates;
};

std::string LargeFile::Input;
std::string LargeFile::Output;
std::vector<double> LargeFile::Closes;
std::vector<std::string> LargeFile::Dates;

TEST_F(LargeFile, TablesMatchByteForByte) {
  for (bool live : {false, true}) {
    for (double length : {9.0, 2.5}) {
      CRunOptions options;
      options.Live = live;
      options.Length = length;
      options.StartBar = live ? 0 : 5;
      const std::string expected = Expected(options);
      for (unsigned threads : {1u, 3u}) {
        const bool sized = threads == 1;
        SCOPED_TRACE(std::string(live ? "live" : "batch") + ", length " + std::to_string(length) + ", " +
                     std::to_string(threads) + " threads, " + (sized ? "sized" : "unsized"));
        const std::string table = Runner(options, threads, sized);
        ASSERT_EQ(table.size(), expected.size());
        EXPECT_TRUE(table == expected);
      }
    }
  }
}

}  // namespace
