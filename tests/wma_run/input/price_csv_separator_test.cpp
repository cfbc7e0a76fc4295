// Another field separator: a file separated by semicolons reads as the same
// file separated by commas would, on the fast path and off it and in small
// blocks; a comma is then an ordinary byte, inside a date or a number.
// Which bytes may separate fields at all.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/all_texts.h"
#include "tests/wma_run/input/bad_cases.h"
#include "tools/wma_run/input/price_csv.h"

namespace {

// A block boundary inside most rows, and none.
const std::size_t BlockSizes[] = {5, std::size_t{1} << 20};

// Reads text through the full reader with the three options these tests vary: the separator, the
// block size and whether the fast path may be used. Errors in the text come out as CInputError
// with a message that begins with \"s.csv\", the name given to the source here, and a separator
// that cannot be used as std::invalid_argument.
CPriceTable ReadWith(const std::string& text, char separator, std::size_t block, bool fastPath) {
  CTextSource input(text, "s.csv");
  CReadOptions options;
  options.Separator = separator;
  options.BlockSize = block;
  options.PlainRowFastPath = fastPath;
  return ReadPriceCsv(input, options);
}

// The values come in the order of the braces in the cases below: prices and volume first, then
// date and time as numbers, 0 where the file gives none.
struct CExpectedBar {
  double open, high, low, close, volume;
  std::int32_t date, time;
};

// bars and dates run side by side, one entry each per row. A file with no date column still has an
// empty text for each bar, and a Time column beside a date is joined to it with one space after
// trimming, so \"20240103; 093015 \" gives \"20240103 093015\".
struct GoodCase {
  const char* what;
  std::string text;
  std::vector<CExpectedBar> bars;
  std::vector<std::string> dates;

  friend std::ostream& operator<<(std::ostream& out, const GoodCase& c) { return out << c.what; }
};

class SemicolonGoodTest : public ::testing::TestWithParam<GoodCase> {};

// Each case is read four times, with the fast path on and off and with both block sizes, against
// one expected result. A difference between the paths therefore fails under the trace that names
// the path and block.
TEST_P(SemicolonGoodTest, EveryPathReadsTheBars) {
  const GoodCase& c = GetParam();
  for (bool fastPath : {true, false}) {
    for (std::size_t block : BlockSizes) {
      SCOPED_TRACE(std::string(fastPath ? "fast path" : "general reader") + ", block " + std::to_string(block));
      const CPriceTable table = ReadWith(c.text, ';', block, fastPath);
      // Stops the test on a mismatch, because the loop below indexes the table by the expected
      // count.
      ASSERT_EQ(table.Bars.size(), c.bars.size());
      for (std::size_t i = 0; i < c.bars.size(); ++i) {
        const CBar& got = table.Bars[i];
        const CExpectedBar& want = c.bars[i];
        EXPECT_EQ(got.Open, want.open) << i;
        EXPECT_EQ(got.High, want.high) << i;
        EXPECT_EQ(got.Low, want.low) << i;
        EXPECT_EQ(got.Close, want.close) << i;
        EXPECT_EQ(got.Volume, want.volume) << i;
        EXPECT_EQ(got.Date, want.date) << i;
        EXPECT_EQ(got.Time, want.time) << i;
      }
      EXPECT_EQ(AllTexts(table.Dates), c.dates);
    }
  }
}

// Open, High and Low are the close where the file has none; Volume 0.
INSTANTIATE_TEST_SUITE_P(
    Semicolons, SemicolonGoodTest,
    ::testing::Values(
        GoodCase{"AllColumns",
                 "Date;Open;High;Low;Close;Volume\n2024-01-02;1.5;2;1;1.75;100\n2024-01-03;1.75;2.5;1.5;2;200\n",
                 {{1.5, 2, 1, 1.75, 100, 20240102, 0}, {1.75, 2.5, 1.5, 2, 200, 20240103, 0}},
                 {"2024-01-02", "2024-01-03"}},
        GoodCase{"CommaInADate", "Date;Close\nJan 2, 1985;3.5\n", {{3.5, 3.5, 3.5, 3.5, 0, 0, 0}}, {"Jan 2, 1985"}},
        GoodCase{"CommasInAnIgnoredColumn", "Close;Note\n1;a,b,c\n", {{1, 1, 1, 1, 0, 0, 0}}, {""}},
        GoodCase{"QuotedSemicolons",
                 "\"Date\";\"Close\"\n\"a;b\";\"4\"\n\"say \"\"hi\"\"; ok\";5\r\n",
                 {{4, 4, 4, 4, 0, 0, 0}, {5, 5, 5, 5, 0, 0, 0}},
                 {"a;b", "say \"hi\"; ok"}},
        GoodCase{"DateAndTimeCrLf",
                 "Date;Time;Close\r\n2024-01-02;09:30;1\r\n20240103; 093015 ;2\r\n",
                 {{1, 1, 1, 1, 0, 20240102, 93000}, {2, 2, 2, 2, 0, 20240103, 93015}},
                 {"2024-01-02 09:30", "20240103 093015"}},
        GoodCase{"SpacesAndSigns",
                 "Close ; Open\n 7 ; 1\n+8;-2\n",
                 {{1, 7, 7, 7, 0, 0, 0}, {-2, 8, 8, 8, 0, 0, 0}},
                 {"", ""}}),
    [](const auto& test) { return std::string(test.param.what); });

class SemicolonBadTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(SemicolonBadTest, EveryPathNamesLineAndColumn) {
  const BadCase& c = GetParam();
  for (bool fastPath : {true, false}) {
    for (std::size_t block : BlockSizes) {
      SCOPED_TRACE(std::string(fastPath ? "fast path" : "general reader") + ", block " + std::to_string(block));
      // The table is dropped, as the read must throw before giving one. The name has to match the
      // one ReadWith gives its source.
      ExpectRefused([&] { ReadWith(c.text, ';', block, fastPath); }, "s.csv", c);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Semicolons, SemicolonBadTest,
    ::testing::Values(BadCase{"CommaInANumber", "Date;Close\nd;1,5\n", "2:3", "Close is not a number: \"1,5\""},
                      BadCase{"CommaBetweenNumbers", "Close;Open\n1,2\n", "2:4", "1 field, the header 2"},
                      BadCase{"ColumnAfterACommaInADate", "Date;Close\nJan 2, 1985;x\n", "2:13",
                              "Close is not a number: \"x\""},
                      BadCase{"TooManyFields", "Date;Close\nd;1;2\n", "2:5", "3 fields, the header 2"},
                      BadCase{"TooFewFields", "Date;Open;Close\nd;1\n", "2:4", "2 fields, the header 3"},
                      BadCase{"OpenQuote", "Date;Close\n\"d;1\n", "2:1", "not closed"},
                      BadCase{"CloseTwice", "Close;close\n1;2\n", "1:7", "twice"},
                      BadCase{"CommaHeader", "Date,Close\nd,1\n", "1:1", "no Close column"},
                      BadCase{"LineAfterQuotedBreak", "Date;Close\n\"a\nb\";1\nc;x\n", "4:3", "not a number"}),
    [](const auto& test) { return std::string(test.param.what); });

// What may separate fields: a tab, or ASCII punctuation other than the
// quote and the bytes a number holds, written here from the C library's
// own class of punctuation.
bool MaySeparate(int byte) {
  // The order of the tests matters. strchr also finds the terminating NUL, so byte 0 would count
  // as found, but ispunct has already ruled it out; bytes from 128 up never reach ispunct, whose
  // answer for them depends on the locale. Parentheses and the underscore are barred because a
  // number may be written nan(abc_1).
  return byte == '\t' || (byte < 128 && std::ispunct(byte) != 0 && std::strchr("\"+-.()_", byte) == nullptr);
}

TEST(FieldSeparator, ABytePassesOnlyWhenNoNumberOrQuoteHoldsIt) {
  // Counts in an int, since a char could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char separator = static_cast<char>(byte);
    EXPECT_EQ(CanSeparateFields(separator), MaySeparate(byte)) << byte;
  }
}

TEST(FieldSeparator, TheReaderRefusesOneThatCannotSeparate) {
  for (char separator : {'"', '.', '-', '+', 'e', '0', ' ', '\n', '\r', '\0'}) {
    // The text itself is good, so the separator alone causes the throw. It is
    // std::invalid_argument and not CInputError because the fault lies in the options, not in the
    // input. The byte is printed as a number, as NUL and line ends would not be readable.
    EXPECT_THROW(ReadWith("Close\n1\n", separator, 64, true), std::invalid_argument) << int{separator};
  }
  // With a tab as separator the | is merely the name of an ignored column, while the next line
  // uses it to separate. at throws when there are no bars, where an index would be undefined.
  EXPECT_EQ(ReadWith("Close\t|\n1\t2\n", '\t', 64, true).Bars.at(0).Close, 1.0);
  EXPECT_EQ(ReadWith("Close|Open\n1|2\n", '|', 64, true).Bars.at(0).Open, 2.0);
}

}  // namespace
