// The table writer: a header, then bar, date, close and a cell per line,
// empty cells where nothing was plotted and dates quoted where they must be;
// the header goes out with the first rows; and the table formatted on
// several threads when some or all of them run out of memory: the same
// bytes as a table built here from the closes, the dates and an average
// computed without the plug-in, std::bad_alloc only when the calling thread
// cannot go on either, with a prefix of the table written before it.

#include "tools/wma_run/output/table_writer.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/expected_table.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/reference_wma.h"
#include "tests/support/scoped_environment.h"

namespace {

// Enough bars for several chunks a thread formats at a time, and a row
// that ends past the first.
constexpr std::size_t Bars = 120000;
constexpr double Length = 9.0;

std::vector<double> Closes() {
  CPriceWalk walk;
  walk.Step = 1.5;
  walk.Denominator = 100.0;
  walk.Floor = 1.0;
  walk.Seed = 977;
  return WalkCloses(Bars, walk);
}

std::string Date(std::size_t bar) {
  if (bar == 70000) return "mid, \"year\"";
  return std::to_string(1900 + bar / 336) + "-" + std::to_string(1 + bar / 28 % 12) + "-" +
         std::to_string(1 + bar % 28);
}

std::string ExpectedTable() {
  const std::vector<double> closes = Closes();
  std::string table = expected::Header({"WMA"});
  for (std::size_t bar = 0; bar < Bars; ++bar) {
    table += expected::Row(bar, Date(bar), closes[bar], {reference::WeightedAverage(closes, bar, Length)});
  }
  return table;
}

// The host after the plug-in's one call over every bar, and the dates.
class TableWriter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<CBar> bars;
    for (double close : Closes()) {
      CBar bar;
      bar.Open = bar.High = bar.Low = bar.Close = close;
      bars.push_back(bar);
    }
    Host = new CHostData(bars);
    Host->SetInput(Length);
    TestPlugin().Execute()(Host->Data());
    Dates = new CDateTexts;
    for (std::size_t bar = 0; bar < Bars; ++bar) Dates->Append(Date(bar));
    Expected = new std::string(ExpectedTable());
  }
  static void TearDownTestSuite() {
    delete Host;
    delete Dates;
    delete Expected;
  }

  static CHostData* Host;
  static CDateTexts* Dates;
  static std::string* Expected;
};

CHostData* TableWriter::Host = nullptr;
CDateTexts* TableWriter::Dates = nullptr;
std::string* TableWriter::Expected = nullptr;

TEST_F(TableWriter, ThreadsOutOfMemoryLeaveTheirRowsToTheOthers) {
  struct Case {
    const char* failing;  // WMA_TEST_OUT_OF_MEMORY: who fails, from which chunk
    unsigned threads;
  };
  for (const Case& c : {
           Case{"", 1},             // nobody fails
           Case{"", 4},             //
           Case{"0", 4},            // the first worker, at once
           Case{"2", 4},            // a middle one
           Case{"3", 4},            // the last
           Case{"1@2", 4},          // a middle one after two chunks
           Case{"0,1,2", 4},        // all but one
           Case{"workers", 4},      // every worker: the calling thread alone
           Case{"workers@1", 4},    // every worker, after a chunk each
           Case{"workers", 64},     // more workers than chunks
           Case{"0@1,calling", 2},  // the calling thread never needed
       }) {
    SCOPED_TRACE(std::string("failing '") + c.failing + "', " + std::to_string(c.threads) + " threads");
    const CScopedEnvironment failing("WMA_TEST_OUT_OF_MEMORY", c.failing);
    CStringSink sink;
    CWriteOptions options;
    options.Threads = c.threads;
    WriteTable(*Dates, *Host, sink, options);
    ASSERT_EQ(sink.Text.size(), Expected->size());
    EXPECT_TRUE(sink.Text == *Expected);
  }
}

TEST_F(TableWriter, OutOfMemoryWhenTheCallingThreadCannotGoOn) {
  struct Case {
    const char* failing;
    unsigned threads;
    bool anyRows;  // whether rows reach the sink before the failure
  };
  for (const Case& c : {
           Case{"calling", 1, false},
           Case{"workers,calling", 4, false},
           Case{"workers@1,calling@1", 4, true},
           Case{"workers,calling@2", 3, true},
       }) {
    SCOPED_TRACE(std::string("failing '") + c.failing + "', " + std::to_string(c.threads) + " threads");
    const CScopedEnvironment failing("WMA_TEST_OUT_OF_MEMORY", c.failing);
    CStringSink sink;
    CWriteOptions options;
    options.Threads = c.threads;
    EXPECT_THROW(WriteTable(*Dates, *Host, sink, options), std::bad_alloc);
    EXPECT_LT(sink.Text.size(), Expected->size());
    EXPECT_EQ(Expected->compare(0, sink.Text.size(), sink.Text), 0) << "not a prefix of the table";
    EXPECT_EQ(sink.Text.find('\n') != std::string::npos, c.anyRows) << sink.Text.size() << " bytes written";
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
TEST_F(TableWriter, TheHeaderGoesOutWithTheFirstRows) {
  const std::size_t headerAndFirstRow = Expected->find('\n', Expected->find('\n') + 1) + 1;
  for (unsigned threads : {1u, 2u, 4u}) {
    CWritesSink sink;
    CWriteOptions options;
    options.Threads = threads;
    WriteTable(*Dates, *Host, sink, options);
    ASSERT_FALSE(sink.Writes.empty());
    const std::string& first = sink.Writes.front();
    EXPECT_GE(first.size(), headerAndFirstRow) << threads << " threads";
    EXPECT_EQ(Expected->compare(0, first.size(), first), 0)
        << threads << " threads: the first write is '" << first.substr(0, 60) << "'";
  }
}

// The whole table of a host after one call of the plug-in.
std::string FormatTable(const std::vector<double>& closes, const std::vector<std::string>& dates, std::int32_t startBar,
                        double length) {
  CHostData host(BarsFromCloses(closes));
  host.Data()->CurBar = startBar;
  host.SetInput(length);
  TestPlugin().Execute()(host.Data());
  CDateTexts texts;
  for (const std::string& date : dates) texts.Append(date);
  CStringSink sink;
  WriteTable(texts, host, sink);
  return sink.Text;
}

// Bars before the formula's first bar have nothing plotted: their cells
// are empty, and the row still ends after them.
TEST(WriteTable, BarsWithoutPlotsGiveEmptyCells) {
  const std::vector<double> closes = {1, 2, 3};
  EXPECT_EQ(FormatTable(closes, {"a", "b", "c"}, 2, 1.0),
            expected::Header({"WMA"}) + expected::Row(0, "a", 1, {std::nullopt}) +
                expected::Row(1, "b", 2, {std::nullopt}) +
                expected::Row(2, "c", 3, {reference::WeightedAverage(closes, 2, 1.0)}));
}

// A date holding a comma, a quote, CR or LF is quoted, its quotes doubled;
// any other is written as it is.
TEST(WriteTable, DatesWithSeparatorsAreQuoted) {
  struct Case {
    std::string date;
    std::string cell;
  };
  for (const Case& c : {Case{"Jan 2, \"85", "\"Jan 2, \"\"85\""}, Case{"a,b", "\"a,b\""}, Case{"\"", "\"\"\"\""},
                        Case{"a\rb", "\"a\rb\""}, Case{"a\nb", "\"a\nb\""},
                        Case{"2006-12-29 15:30", "2006-12-29 15:30"}, Case{"a;b\t'c'", "a;b\t'c'"}, Case{"", ""}}) {
    EXPECT_EQ(expected::Text(c.date), c.cell) << "the test's own model of the rule";
    EXPECT_EQ(FormatTable({1.0}, {c.date}, 0, 9.0), expected::Header({"WMA"}) + expected::Row(0, c.date, 1, {1.0}))
        << c.date;
  }
}

}  // namespace
