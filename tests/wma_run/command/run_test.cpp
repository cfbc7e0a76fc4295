// The runner's core: exact number text, the table, and live runs that agree
// with one call over all bars, on the real sample data and the real plug-in.

#include "tools/wma_run/command/run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

#include "tests/support/plugin_fixture.h"
#include "tests/support/reference_wma.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/output/table_writer.h"

namespace {

TEST(NumberText, ShortestExactAndSpecialSpellings) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{0.0, "0"}, Case{-0.0, "-0"}, Case{100.0, "100"}, Case{0.1, "0.1"},
                        Case{52.074000000000005, "52.074000000000005"}, Case{HUGE_VAL, "inf"}, Case{-HUGE_VAL, "-inf"},
                        Case{std::numeric_limits<double>::quiet_NaN(), "nan"},
                        Case{-std::numeric_limits<double>::quiet_NaN(), "nan"}, Case{0.0 / std::nan(""), "nan"},
                        Case{1.7976931348623157e308, "1.7976931348623157e+308"}, Case{5e-324, "5e-324"}}) {
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(NumberText, ReadsBackToTheSameBits) {
  double value = 1.0 / 3.0;
  for (int i = 0; i < 2000; ++i) {
    value = value * 1.37 + 0.011;
    if (value > 1e6) value /= 1e7;
    const std::string text = NumberText(value);
    EXPECT_EQ(reference::Bits(std::strtod(text.c_str(), nullptr)), reference::Bits(value)) << text;
  }
}

// The sample's first bars (all by default).
CPriceTable Sample(std::size_t bars = std::numeric_limits<std::size_t>::max()) {
  std::ifstream in(WMA_SAMPLE_FILE, std::ios::binary);
  std::string text;
  std::string line;
  for (std::size_t lines = 0; lines <= bars && std::getline(in, line); ++lines) text += line + '\n';
  return ReadPriceCsv(text, "sample");
}

// The whole table as the runner writes it.
std::string FormatTable(const CPriceTable& table, const CHostData& host) {
  CStringSink sink;
  WriteTable(table.Dates, host, sink);
  return sink.Text;
}

std::vector<double> Closes(const CPriceTable& table) {
  std::vector<double> closes;
  for (const CBar& bar : table.Bars) closes.push_back(bar.Close);
  return closes;
}

TEST(RunPlugin, SampleTableMatchesThePlainComputation) {
  const CPriceTable table = Sample();
  ASSERT_EQ(table.Bars.size(), 5550u);
  const CRun run = RunPlugin(TestPlugin().Execute(), table.Bars, {});
  EXPECT_EQ(run.ExecuteCalls, 1);

  const std::string text = FormatTable(table, *run.Host);
  const std::vector<double> closes = Closes(table);
  std::istringstream rows(text);
  std::string row;
  std::getline(rows, row);
  EXPECT_EQ(row, "bar,date,close,WMA");
  for (std::size_t bar = 0; std::getline(rows, row); ++bar) {
    ASSERT_LT(bar, closes.size());
    const std::string expected = std::to_string(bar) + "," + std::string(table.Dates[bar]) + "," +
                                 NumberText(closes[bar]) + "," +
                                 NumberText(reference::WeightedAverage(closes, bar, 9.0));
    ASSERT_EQ(row, expected);
  }
  EXPECT_EQ(FormatSummary(*run.Host, run.ExecuteCalls),
            "bars 5550, Execute calls 1, MaxLookBack 8, LookBackExceeded 1, series \"/s_WMA,2\" 5550 values");
}

TEST(RunPlugin, LiveAgreesWithOneCall) {
  const CPriceTable table = Sample(400);
  ASSERT_EQ(table.Bars.size(), 400u);
  for (double length : {9.0, 14.0, 2.5, 0.0, -0.5, 50.0}) {
    for (std::int32_t start : {0, 7, -3, 399, 400, 1000}) {
      SCOPED_TRACE(std::to_string(length) + " from " + std::to_string(start));
      CRunOptions options;
      options.Length = length;
      options.StartBar = start;
      const CRun whole = RunPlugin(TestPlugin().Execute(), table.Bars, options);
      options.Live = true;
      const CRun live = RunPlugin(TestPlugin().Execute(), table.Bars, options);

      EXPECT_EQ(live.ExecuteCalls, 400);
      EXPECT_EQ(FormatTable(table, *live.Host), FormatTable(table, *whole.Host));
      EXPECT_EQ(live.Host->Data()->MaxLookBack, whole.Host->Data()->MaxLookBack);
      EXPECT_EQ(live.Host->Data()->LookBackExceeded, whole.Host->Data()->LookBackExceeded);
      EXPECT_EQ(live.Host->Data()->CurBar, whole.Host->Data()->CurBar);
      EXPECT_EQ(live.Host->Data()->SeriesBuffers, whole.Host->Data()->SeriesBuffers);
    }
  }
}

TEST(RunPlugin, BarsWithoutPlotsGiveEmptyCells) {
  const CPriceTable table = ReadPriceCsv("Date,Close\na,1\nb,2\nc,3\n", "t");
  CRunOptions options;
  options.StartBar = 2;
  options.Length = 1.0;
  const CRun run = RunPlugin(TestPlugin().Execute(), table.Bars, options);
  EXPECT_EQ(FormatTable(table, *run.Host), "bar,date,close,WMA\n0,a,1,\n1,b,2,\n2,c,3,3\n");
}

TEST(RunPlugin, DatesWithSeparatorsAreQuotedInTheTable) {
  const CPriceTable table = ReadPriceCsv("Date,Close\n\"Jan 2, \"\"85\",1\n", "t");
  const CRun run = RunPlugin(TestPlugin().Execute(), table.Bars, {});
  EXPECT_EQ(FormatTable(table, *run.Host), "bar,date,close,WMA\n0,\"Jan 2, \"\"85\",1,1\n");
}

// Memory running out inside Execute is out of memory, named as such;
// anything else Execute throws is the plug-in's failure.
void ThrowsBadAlloc(CQvBaseData*) { throw std::bad_alloc(); }
void ThrowsRuntimeError(CQvBaseData*) { throw std::runtime_error("no prices today"); }

TEST(RunPlugin, WhatExecuteThrowsIsToldApart) {
  const CPriceTable table = Sample(20);
  for (bool live : {false, true}) {
    CRunOptions options;
    options.Live = live;
    try {
      RunPlugin(ThrowsBadAlloc, table.Bars, options);
      ADD_FAILURE() << "std::bad_alloc did not escape";
    } catch (const COutOfMemory& error) {
      EXPECT_STREQ(error.what(), "out of memory while the plug-in's Execute ran");
    }
    try {
      RunPlugin(ThrowsRuntimeError, table.Bars, options);
      ADD_FAILURE() << "std::runtime_error did not escape";
    } catch (const CPluginFailure& error) {
      EXPECT_STREQ(error.what(), "no prices today");
    }
  }
}

// The sink's writes, each kept apart.
class CWritesSink : public CByteSink {
 public:
  void Write(const char* data, std::size_t size) override { Writes.emplace_back(data, size); }
  std::vector<std::string> Writes;
};

// Nothing reaches the sink before rows are ready: the header goes out with
// the first rows, however many threads format them.
TEST(WriteTable, TheHeaderGoesOutWithTheFirstRows) {
  const CPriceTable table = Sample();
  const CRun run = RunPlugin(TestPlugin().Execute(), table.Bars, {});
  for (unsigned threads : {1u, 2u, 4u}) {
    CWritesSink sink;
    CWriteOptions options;
    options.Threads = threads;
    WriteTable(table.Dates, *run.Host, sink, options);
    ASSERT_FALSE(sink.Writes.empty());
    EXPECT_EQ(sink.Writes.front().rfind("bar,date,close,WMA\n0,1985-01-02,3.08,", 0), 0u)
        << threads << " threads: the first write is '" << sink.Writes.front().substr(0, 60) << "'";
  }
}

// Numbers as every reader of them reads them: one that underflows is the
// nearest double, a zero of its sign; only one past the largest double is
// out of range. The same with each standard library.
TEST(NumberText, ReadNumberTakesUnderflowAsTheNearestDouble) {
  struct Case {
    const char* text;
    std::errc error;
    double value;
  };
  const std::string zeros(400, '0');
  const std::string tinyFraction = "0." + zeros + "1";
  const std::string tinyAfterDigits = "0.000000001e-" + std::string("400");
  for (const Case& c :
       {Case{"1e-400", std::errc(), 0.0}, Case{"-1e-400", std::errc(), -0.0}, Case{"2e-324", std::errc(), 0.0},
        Case{"3e-324", std::errc(), 5e-324}, Case{"4e-320", std::errc(), 4e-320},
        Case{tinyFraction.c_str(), std::errc(), 0.0}, Case{tinyAfterDigits.c_str(), std::errc(), 0.0},
        Case{"1e-99999999999999999999", std::errc(), 0.0}, Case{"1e400", std::errc::result_out_of_range, 0.0},
        Case{"-1e400", std::errc::result_out_of_range, 0.0}, Case{"123456789e301", std::errc::result_out_of_range, 0.0},
        Case{"0.0001e313", std::errc::result_out_of_range, 0.0}, Case{"1000e-402", std::errc(), 0.0},
        Case{"1.5", std::errc(), 1.5}}) {
    const std::string text = c.text;
    double value = 42.0;
    const std::from_chars_result result = ReadNumber(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, c.error) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    if (c.error == std::errc()) {
      EXPECT_EQ(reference::Bits(value), reference::Bits(c.value)) << text << " read as " << value;
    }
  }
}

}  // namespace
