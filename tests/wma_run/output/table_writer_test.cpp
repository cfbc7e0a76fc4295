// The table formatted on several threads when some or all of them run out
// of memory: the same bytes as a table built here from the closes, the
// dates and an average computed without the plug-in; std::bad_alloc only
// when the calling thread cannot go on either, with a prefix of the table
// written before it.

#include "tools/wma_run/output/table_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <new>
#include <string>
#include <vector>

#include "tests/support/plugin_fixture.h"
#include "tests/support/reference_wma.h"
#include "tests/support/scoped_environment.h"

namespace {

// Enough bars for several chunks a thread formats at a time, and a row
// that ends past the first.
constexpr std::size_t Bars = 120000;
constexpr double Length = 9.0;

std::vector<double> Closes() {
  std::vector<double> closes;
  for (std::size_t bar = 0; bar < Bars; ++bar) closes.push_back(static_cast<double>(4000 + bar % 977 * 3) / 64.0);
  return closes;
}

std::string Date(std::size_t bar) {
  if (bar == 70000) return "mid, \"year\"";
  return std::to_string(1900 + bar / 336) + "-" + std::to_string(1 + bar / 28 % 12) + "-" +
         std::to_string(1 + bar % 28);
}

std::string Number(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The table as its rules have it: a header, then bar, date (quoted, its
// quotes doubled, when it holds a comma or a quote), close and the
// average, one row a bar.
std::string ExpectedTable() {
  const std::vector<double> closes = Closes();
  std::string table = "bar,date,close,WMA\n";
  for (std::size_t bar = 0; bar < Bars; ++bar) {
    std::string date = Date(bar);
    if (date.find_first_of(",\"") != std::string::npos) {
      std::string quoted = "\"";
      for (char ch : date) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      date = quoted + "\"";
    }
    table += std::to_string(bar) + ',' + date + ',' + Number(closes[bar]) + ',' +
             Number(reference::WeightedAverage(closes, bar, Length)) + '\n';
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

}  // namespace
