// Reading price bars from CSV: the forms a price file takes, and a clear
// error naming line and column for every kind of bad input.

#include "tools/wma_run/input/price_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/all_texts.h"
#include "tests/wma_run/input/bad_cases.h"

namespace {

// Feeds CSV text held in memory to ReadPriceCsv and checks either the table that comes back or the
// error it throws. Single tests pin the bar fields, the packed dates and times, the memory
// reserved and the way errors name the input. Two parameterized suites run one shared body over a
// list of cases: accepted texts are compared by closes and dates, refused ones by line, column and
// message. Cases share no state, so a new form or fault needs only a new entry in its list.
TEST(PriceCsv, ReadsTheSampleFormat) {
  const CPriceTable table = ReadPriceCsv(
      "Date,Open,High,Low,Close,Volume\n1985-01-02,3.18,3.18,3.08,3.08,1870906\n1985-01-03,3.09,3.15,3.09,3.11,"
      "3099506\n",
      "s.csv");
  // The size check is an ASSERT because the lines below index the bars and would read past the end
  // of a shorter table.
  ASSERT_EQ(table.Bars.size(), 2u);
  EXPECT_TRUE(table.HasDates);
  EXPECT_EQ(table.Dates[1], "1985-01-03");
  // The date is packed as year, month and day digits: 1985 * 10000 + 1 * 100 + 3 = 19850103.
  EXPECT_EQ(table.Bars[1].Date, 19850103);
  // Exact equality is meant: the parsed text must give the very double the compiler gives for the
  // same literal.
  EXPECT_EQ(table.Bars[0].Open, 3.18);
  EXPECT_EQ(table.Bars[0].High, 3.18);
  EXPECT_EQ(table.Bars[0].Low, 3.08);
  EXPECT_EQ(table.Bars[1].Close, 3.11);
  EXPECT_EQ(table.Bars[1].Volume, 3099506.0);
}

TEST(PriceCsv, DateAndTimeFillTheBarRecord) {
  const CPriceTable table = ReadPriceCsv(
      "Date,Time,Close\n2024-01-02,09:30,1\n2024-01-03,093015,2\n2024-01-04,noon,3\n"
      "2024-01-05,123456789012345,4\n",
      "t.csv");
  ASSERT_EQ(table.Bars.size(), 4u);
  EXPECT_EQ(table.Bars[3].Time, 0);  // too many digits for a time
  EXPECT_EQ(table.Bars[0].Date, 20240102);
  // Times are packed as HHMMSS, with missing seconds taken as zero: 09:30 gives 9 * 10000 + 30 *
  // 100 = 93000, the same scale as 093015 below.
  EXPECT_EQ(table.Bars[0].Time, 93000);
  EXPECT_EQ(table.Bars[1].Date, 20240103);
  EXPECT_EQ(table.Bars[1].Time, 93015);
  EXPECT_EQ(table.Bars[2].Time, 0);  // not a time of day it can read
  // An unreadable time is not an error: the bar's number falls back to 0, while the text keeps
  // date and time as written, joined by one space.
  EXPECT_EQ(table.Dates[2], "2024-01-04 noon");
}

// One accepted text and what it must give, with closes and dates in row order.
struct GoodCase {
  const char* what;
  std::string text;
  std::vector<double> closes;
  // Left empty, the dates are not checked at all; a case that expects blank dates must list one
  // empty string per row, as CloseOnly does.
  std::vector<std::string> dates;

  // Lets GoogleTest print a failing case by its name instead of dumping the bytes of the struct.
  friend std::ostream& operator<<(std::ostream& out, const GoodCase& c) { return out << c.what; }
};

class PriceCsvGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PriceCsvGoodTest, ReadsTheCloses) {
  const GoodCase& c = GetParam();
  const CPriceTable table = ReadPriceCsv(c.text, "t.csv");
  ASSERT_EQ(table.Bars.size(), c.closes.size());
  for (std::size_t i = 0; i < c.closes.size(); ++i) {
    // NaN never equals itself, so a NaN close needs its own test; EXPECT_EQ would fail even on a
    // right result.
    if (std::isnan(c.closes[i])) {
      EXPECT_TRUE(std::isnan(table.Bars[i].Close));
    } else {
      EXPECT_EQ(table.Bars[i].Close, c.closes[i]) << i;
      // 0.0 == -0.0 holds, so only the sign bit shows that "-0" and "-1e-400" kept their minus.
      EXPECT_EQ(std::signbit(table.Bars[i].Close), std::signbit(c.closes[i])) << i;
    }
  }
  if (!c.dates.empty()) {
    EXPECT_EQ(AllTexts(table.Dates), c.dates);
  }
}

// Each case's name becomes part of the test's name, so it must be unique here and use only
// letters, digits and underscores. The byte-order mark stands in its own literal because a hex
// escape takes every hex digit after it, and the D and a of "Date" are such digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, PriceCsvGoodTest,
    ::testing::Values(
        GoodCase{"CloseOnly", "Close\n1\n2.5\n", {1, 2.5}, {"", ""}},
        GoodCase{"CaseInsensitiveNames", "DATE,cLoSe\nd1,1\nd2,2\n", {1, 2}, {"d1", "d2"}},
        GoodCase{"TimeAndTimestamp", "Timestamp,Close\n2020-01-01 10:00,1\n", {1}, {"2020-01-01 10:00"}},
        GoodCase{"TimeAlone", "Time,Close\n2020-01-01 10:00,1\n", {1}, {"2020-01-01 10:00"}},
        GoodCase{"DateAndTime",
                 "Date,Time,Close\n2024-01-02,09:30,1\n2024-01-02,\"0931\",2\n",
                 {1, 2},
                 {"2024-01-02 09:30", "2024-01-02 0931"}},
        GoodCase{"OtherColumnsIgnored", "Symbol,Close,Note\nX,1,hello\nY,2,\n", {1, 2}, {}},
        GoodCase{"CrLfAndBom",
                 "\xEF\xBB\xBF"
                 "Date,Close\r\n2001-01-01,4\r\n2001-01-02,5\r\n",
                 {4, 5},
                 {"2001-01-01", "2001-01-02"}},
        GoodCase{"BlankLines", "\n\nClose\n\n1\n   \n2\n\n", {1, 2}, {}},
        GoodCase{"NoFinalLineEnd", "Close\n1\n2", {1, 2}, {}},
        GoodCase{"QuotedFields",
                 "\"Date\",\"Close\"\n\"Jan 2, 1985\",\"3.5\"\n\"say \"\"hi\"\"\",4\n",
                 {3.5, 4},
                 {"Jan 2, 1985", "say \"hi\""}},
        GoodCase{"QuotedLineBreak", "Date,Close\n\"a\nb\",1\n", {1}, {"a\nb"}},
        GoodCase{"SpacesAroundNumbers", "Close , Open\n 7 , 1\n+8,2\n", {7, 8}, {}},
        GoodCase{"SpecialValues", "Close\nnan\ninf\n-inf\n-0\n1e-320\n", {NAN, HUGE_VAL, -HUGE_VAL, -0.0, 1e-320}, {}},
        GoodCase{"ExactDigits", "Close\n0.1\n52.074000000000005\n", {0.1, 52.074000000000005}, {}},
        // Underflow reads as the nearest double, a zero of its sign or a
        // subnormal, as strtod reads it.
        GoodCase{"Underflow", "Close,Open\n1e-400,1e-400\n-1e-400,\"-1e-400\"\n4e-320,0\n", {0.0, -0.0, 4e-320}, {}}),
    [](const auto& test) { return std::string(test.param.what); });

class PriceCsvBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(PriceCsvBadTest, NamesLineAndColumn) {
  const BadCase& c = GetParam();
  ExpectRefused([&] { ReadPriceCsv(c.text, "bad.csv"); }, "bad.csv", c);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, PriceCsvBadTest,
    ::testing::Values(BadCase{"Empty", "", "1:1", "empty"}, BadCase{"OnlyBlank", " \r\n\n\t\n", "1:1", "holds only blank lines"},
                      BadCase{"NoHeader", "1.5,2\n3,4\n", "1:1", "no header"},
                      BadCase{"NoCloseColumn", "Date,Open\nx,1\n", "1:1", "no Close column"},
                      BadCase{"CloseTwice", "Close,close\n1,2\n", "1:7", "twice"},
                      BadCase{"HeaderOnly", "\nDate,Close\n", "2:1", "no bars"},
                      BadCase{"NotANumber", "Date,Close\nd,1\nd,abc\n", "3:3", "Close is not a number: \"abc\""},
                      BadCase{"EmptyClose", "Date,Close\nd,\n", "2:3", "Close is not a number"},
                      BadCase{"TrailingGarbage", "Close,Open\n1,2x\n", "2:3", "Open is not a number"},
                      BadCase{"OutOfRange", "Close\n1e999\n", "2:1", "out of the range of a double"},
                      BadCase{"TwoSigns", "Close\n+-1\n", "2:1", "Close is not a number: \"+-1\""},
                      BadCase{"TwoPlusSigns", "Close\n++1\n", "2:1", "Close is not a number"},
                      BadCase{"ControlBytesShownEscaped", std::string("Close\n\x1b[31m\0x\xff\n", 15), "2:1",
                              "\"\\x1b[31m\\x00x\\xff\""},
                      BadCase{"LongFieldCut", "Close\n" + std::string(1000, 'y') + "\n", "2:1",
                              "\"" + std::string(60, 'y') + "...\""},
                      BadCase{"LoneCarriageReturns", "Date,Close\r1,2\r", "1:1", "lone carriage returns"},
                      BadCase{"Utf16",
                              std::string("\xff\xfe"
                                          "C\0l\0o\0s\0e\0\n\0",
                                          14),
                              "1:1", "not UTF-8"},
                      BadCase{"TooFewFields", "Date,Open,Close\nd,1\n", "2:4", "2 fields, the header 3"},
                      BadCase{"TooManyFields", "Date,Close\nd,1,2\n", "2:5", "3 fields, the header 2"},
                      BadCase{"OpenQuote", "Date,Close\n\"d,1\n", "2:1", "not closed"},
                      BadCase{"LineAfterQuotedBreak", "Date,Close\n\"a\nb\",1\nc,x\n", "4:3", "not a number"},
                      // Too few fields: where the row ends, in a column that
                      // exists, after quotes and line breaks too.
                      BadCase{"TooFewAfterQuotes", "Date,Open,Close\n\"d\"\"\",1\n", "2:8", "2 fields, the header 3"},
                      BadCase{"TooFewAfterSpanningField", "Date,Open,Close\n\"long\nd\",1\n", "3:5",
                              "2 fields, the header 3"},
                      BadCase{"DoubledByteOrderMark",
                              "\xEF\xBB\xBF\xEF\xBB\xBF"
                              "Date,Close\nd,1\n",
                              "1:1", "the header's name \"Date\" holds a byte-order mark"},
                      BadCase{"LoneCarriageReturnsCloseFirst", "Close,Date\r1,2\r", "1:1",
                              "no bars: no line ending found, only lone carriage returns"}),
    [](const auto& test) { return std::string(test.param.what); });

// The reservation from the first rows is a hint: rows that turn out
// longer give the room they did not need back, so the bars hold at most
// twice their own room (and a first piece) once read.
TEST(PriceCsv, ShortFirstRowsReserveNoMoreThanTheBarsNeed) {
  std::string text = "Date,Close\n";
  // These rows take 3 bytes each, the later ones 203. Judged by the short rows alone, the text of
  // about 4.06 million bytes would seem to hold some 1.35 million bars instead of 21024.
  for (int row = 0; row < 1024; ++row) text += ",1\n";
  const std::string longDate(200, 'd');
  for (int row = 0; row < 20000; ++row) text += longDate + ",1\n";
  const CPriceTable table = ReadPriceCsv(text, "t.csv");
  ASSERT_EQ(table.Bars.size(), 21024u);
  // The bound is 2 * 21024 + 1024 = 43072 bars, far below what the short rows suggest, so keeping
  // that first estimate would fail here.
  EXPECT_LE(table.Bars.capacity(), 2 * table.Bars.size() + 1024);
}

// Both readers, the record reader (a quote left open) and the table
// reader (a field that is not a number, an empty file), name the input one
// way: backslashes as typed, control bytes and bytes that are not UTF-8
// escaped.
TEST(PriceCsv, EveryErrorNamesTheInputOneWay) {
  // The name as passed in, beside the form the message must show; the UTF-8 name stays as it is.
  struct {
    std::string name;
    std::string shown;
  } const names[] = {
      {"C:\\data\\a.csv", "C:\\data\\a.csv"},
      {"x\x1b[2J\xff.csv", "x\\x1b[2J\\xff.csv"},
      {"caf\xc3\xa9.csv", "caf\xc3\xa9.csv"},
  };
  struct {
    const char* text;
    const char* where;
  } const inputs[] = {{"Date,Close\n\"d,1\n", "2:1"}, {"Date,Close\nd,x\n", "2:3"}, {"", "1:1"}};
  // Every name meets every input, nine pairs, so an escape applied in just one of the error paths
  // shows up.
  for (const auto& name : names) {
    for (const auto& input : inputs) {
      try {
        ReadPriceCsv(input.text, name.name);
        // Reached only when nothing was thrown; it records the failure without ending the test, so
        // the remaining pairs still run.
        ADD_FAILURE() << "no error for " << input.text;
      } catch (const CInputError& error) {
        // rfind with position 0 can match only at the start, so this tests a prefix such as
        // "C:\data\a.csv:2:1: " and leaves the wording after it open.
        EXPECT_EQ(std::string(error.what()).rfind(name.shown + ":" + input.where + ": ", 0), 0u) << error.what();
      }
    }
  }
}

}  // namespace
