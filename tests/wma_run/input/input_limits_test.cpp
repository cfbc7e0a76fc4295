// The reader's limits and the files it reads, where they meet the system:
// a regular file is read up to the size it had when it was opened, so rows
// appended while it is read are not, and a file that shrinks is an error
// naming the size it fell to, at every thread count; files past 2 GiB open
// and read in 32-bit builds too; lines are counted past 2^32; a record may
// hold 64 MiB without its line end, LF or CRLF; and no build reads more
// bars than one vector of them holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/input/range_reader.h"
#include "tools/wma_run/input/row_reader.h"

namespace {

namespace fs = std::filesystem;

class FileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder_ = fs::temp_directory_path() / ("wma-file-source-" + std::to_string(std::random_device{}()));
    fs::create_directories(Folder_);
  }
  void TearDown() override { fs::remove_all(Folder_); }

  std::string Write(const std::string& name, const std::string& text) const {
    const std::string path = (Folder_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path Folder_;
};

// Rows enough for several ranges of RangeBytes 4096.
std::string Rows(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "2001-01-01," + std::to_string(i) + ".5\n";
  return text;
}

std::string ErrorOf(CByteSource& source, const CReadOptions& options) {
  try {
    ReadPriceCsv(source, options);
  } catch (const CInputError& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(FileSourceTest, AFileThatShrinksIsAnErrorAtEveryThreadCount) {
  const std::string text = "Date,Close\n" + Rows(0, 3000);
  for (const unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::string path = Write("shrinks.csv", text);
    CFileSource source(path);
    // Cut on a row's end, so that what is left reads as a table of its own.
    fs::resize_file(path, 11 + 2000 * 18);
    CReadOptions options;
    options.Threads = threads;
    options.RangeBytes = 4096;
    options.BlockSize = 4096;
    EXPECT_EQ(ErrorOf(source, options), path + ": the file shrank to 36011 bytes while it was read");
  }
}

TEST_F(FileSourceTest, RowsAppendedWhileAFileIsReadAreNotRead) {
  for (const unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::string path = Write("grows.csv", "Date,Close\n" + Rows(0, 3000));
    CFileSource source(path);
    std::ofstream(path, std::ios::binary | std::ios::app) << Rows(3000, 500);
    CReadOptions options;
    options.Threads = threads;
    options.RangeBytes = threads > 1 ? 4096 : 0;
    options.BlockSize = 4096;
    const CPriceTable table = ReadPriceCsv(source, options);
    ASSERT_EQ(table.Bars.size(), 3000u);
    EXPECT_EQ(table.Bars.back().Close, 2999.5);
  }
}

TEST_F(FileSourceTest, AFilePastFourGiBOpensAndReadsAtItsEnd) {
  // A sparse file: its size costs no disk.
  const std::string path = Write("large.csv", "");
  const std::uint64_t hole = (std::uint64_t{4} << 30) + 3;
  fs::resize_file(path, hole);
  {
    std::ofstream(path, std::ios::binary | std::ios::app) << "tail";
  }
  CFileSource source(path);
  ASSERT_EQ(source.SizeHint(), hole + 4);
  char bytes[8] = {};
  ASSERT_EQ(source.ReadAt(hole, bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes, 4), "tail");
}

// Lines past 2^32 are counted as they are; a 32-bit count would wrap them
// to small numbers.
TEST(LineNumbers, CountPastTwoToTheThirtySecond) {
  const std::uint64_t first = (std::uint64_t{1} << 32) - 1;
  const std::string text = "a,\"b\nc\"\nd,x\n";
  CTextSource source(text, "t.csv");
  CRecordReader records(source, 64, ',', first);
  std::vector<CField> fields;
  ASSERT_TRUE(records.Next(fields));
  EXPECT_EQ(fields[1].Line, first);
  EXPECT_EQ(fields[1].EndLine, first + 1);
  ASSERT_TRUE(records.Next(fields));
  EXPECT_EQ(records.RecordLine(), first + 2);
  EXPECT_EQ(records.NextLine(), first + 3);

  // The ranges sum their lines from the first in 64 bits, and the error
  // names the line so counted.
  const std::string rows = "1\n2\n\n3\nx\n";
  CTextSource input(rows, "t.csv");
  CColumnMap columns = MapColumns({CField{"Close"}}, "t.csv");
  CRangePlan plan;
  plan.End = rows.size();
  plan.FirstLine = first;
  plan.RangeBytes = 2;
  plan.Threads = 3;
  try {
    ReadRowsInRanges(input, columns, plan);
    ADD_FAILURE() << "the bad row was read";
  } catch (const CInputError& e) {
    EXPECT_EQ(std::string(e.what()), "t.csv:4294967299:1: Close is not a number: \"x\"");
  }
}

// A record of exactly 64 MiB is read whatever its line end; a byte more is
// refused whatever its line end.
TEST(LongestRecord, SixtyFourMiBWithoutItsLineEnd) {
  struct CCase {
    std::size_t Bytes;
    const char* LineEnd;
    bool Refused;
  };
  const std::string refusal = "t.csv:2:1: the line is longer than 64 MiB";
  for (const CCase& c : {CCase{MaxRecordBytes, "\n", false}, CCase{MaxRecordBytes, "\r\n", false},
                         CCase{MaxRecordBytes + 1, "\n", true}, CCase{MaxRecordBytes + 1, "\r\n", true},
                         CCase{MaxRecordBytes, "", false}, CCase{MaxRecordBytes + 1, "", true}}) {
    SCOPED_TRACE(std::to_string(c.Bytes) + " bytes, line end of " + std::to_string(std::string(c.LineEnd).size()));
    // Without a line end, the record ends the input.
    const std::string text =
        "Note,Close\n" + std::string(c.Bytes - 2, 'y') + ",1" + c.LineEnd + (*c.LineEnd == '\0' ? "" : "z,2\n");
    for (const bool fastPath : {true, false}) {
      CTextSource source(text, "t.csv");
      CReadOptions options;
      options.BlockSize = 4096;
      options.PlainRowFastPath = fastPath;
      try {
        const CPriceTable table = ReadPriceCsv(source, options);
        EXPECT_FALSE(c.Refused) << "read " << table.Bars.size() << " bars";
        EXPECT_EQ(table.Bars.size(), *c.LineEnd == '\0' ? 1u : 2u);
      } catch (const CInputError& e) {
        EXPECT_TRUE(c.Refused) << e.what();
        EXPECT_EQ(std::string(e.what()).substr(0, refusal.size()), refusal);
      }
    }
  }
}

// One vector of bars spans at most half the address space: a build where
// that is fewer bars than a data object holds refuses the bar past it as
// out of memory, by name, the count of bars before included.
TEST(MostBars, TheBarPastWhatAVectorHoldsIsRefusedByName) {
  const std::size_t vectorHolds = std::vector<CBar>().max_size();
  ASSERT_LE(MaxBarsInAVector, vectorHolds);
  ASSERT_LE(MaxBarsInAVector, MaxBars);
#if defined(__i386__) && defined(__GLIBCXX__)
  EXPECT_EQ(MaxBarsInAVector, 38347922u);
#endif
  const std::string text = "1\n2\n";
  CColumnMap columns = MapColumns({CField{"Close"}}, "t.csv");
  const auto read = [&](std::size_t before, bool fastPath) {
    CTextSource source(text, "t.csv");
    CRecordReader records(source, 64, ',', 2);
    CRowReader rows(columns, "t.csv", fastPath);
    rows.CountFrom(before);
    CBarStore bars;
    CDateTexts dates;
    while (rows.ReadRecord(records, bars, dates)) {
    }
    return bars.size();
  };
  for (const bool fastPath : {true, false}) {
    EXPECT_EQ(read(MaxBarsInAVector - 2, fastPath), 2u);
    try {
      read(MaxBarsInAVector - 1, fastPath);
      ADD_FAILURE() << "the bar past the most was read";
    } catch (const COutOfMemory& e) {
      EXPECT_LT(MaxBarsInAVector, MaxBars);
      EXPECT_EQ(std::string(e.what()), "t.csv:3:1: out of memory: this build holds at most " +
                                           std::to_string(MaxBarsInAVector) +
                                           " bars, the most one vector of them can hold");
    } catch (const CInputError& e) {
      EXPECT_EQ(MaxBarsInAVector, MaxBars);
      EXPECT_EQ(std::string(e.what()), "t.csv:3:1: more bars than a data object holds");
    }
  }
}

}  // namespace
