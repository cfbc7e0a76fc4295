// The fast path alone: it takes a plain row (unquoted fields on one line,
// numbers with nothing around them, the reader's separator between them)
// whole, its line end included, and gives its bar; any other row it
// declines, reading nothing, so that the general reader has it.

#include "tools/wma_run/input/plain_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls ReadPlainRow directly on one buffered row at a time, so that a declined row shows up as 0
// instead of being read by another path. Columns turns a header text into the column map, the
// row's bytes go in with that map and the separator's CFieldEnds, and the result is the number of
// bytes taken plus a filled CPlainRow. The values are compared only for rows that were taken.
CColumnMap Columns(const std::string& header, char separator) {
  std::vector<CField> fields(1);
  for (char ch : header) {
    if (ch == separator) {
      fields.emplace_back();
    } else {
      fields.back().Text += ch;
    }
  }
  return MapColumns(fields, "p.csv");
}

// One row with its header and the result it must give. taken counts the separators and the line
// end but nothing after them: \"d;1\\r\\nnext\" gives 5, which is d, the semicolon, 1 and the two
// bytes of the line end.
struct RowCase {
  const char* what;
  const char* header;
  char separator;
  std::string row;    // the bytes buffered; a \n follows them
  std::size_t taken;  // 0: declined
  double numbers[5];  // Open, High, Low, Close, Volume when taken
  const char* date;
  const char* time;

  // Lets a failure print the case's name instead of the raw bytes of the struct.
  friend std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.what; }
};

class PlainRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PlainRowTest, TakesPlainRowsAndDeclinesTheRest) {
  const RowCase& c = GetParam();
  const CColumnMap columns = Columns(c.header, c.separator);
  // The added \n lies just past the view handed to ReadPlainRow, so it is there in memory but is
  // not part of the input. That gives NoLineEndBuffered and CrLastBuffered their point: \"d;1\"
  // and \"d;1\\r\" must be declined although a \n comes next, because a row counts as whole only
  // when its line end is inside the view.
  const std::string buffer = c.row + "\n";  // as the record reader buffers its bytes
  const CFieldEnds ends(c.separator);
  CPlainRow row;
  const std::size_t taken = ReadPlainRow(std::string_view(buffer.data(), c.row.size()), columns, ends, row);
  EXPECT_EQ(taken, c.taken);
  // A declined row has no values to compare, and if just one of the two is 0 the check above has
  // already failed.
  if (taken == 0 || c.taken == 0) return;
  // Columns the header lacks stay 0 here, even Open, High and Low. The full reader gives those
  // three the close instead, so that filling is not part of ReadPlainRow's result.
  EXPECT_EQ(row.Bar.Open, c.numbers[0]);
  EXPECT_EQ(row.Bar.High, c.numbers[1]);
  EXPECT_EQ(row.Bar.Low, c.numbers[2]);
  EXPECT_EQ(row.Bar.Close, c.numbers[3]);
  EXPECT_EQ(row.Bar.Volume, c.numbers[4]);
  // Both texts come back exactly as they stand in the row, blanks included, and are empty when the
  // header has no such column.
  EXPECT_EQ(row.Date, c.date);
  EXPECT_EQ(row.Time, c.time);
}

// The taken count can be checked by hand: in DateAndTime it is 10 + 1 + 5 + 1 + 4 + 1 = 22 bytes.
// Many declined rows are valid input, such as \"d;+1\" or a quoted date; declining them only means
// that the fast path leaves them alone. The last argument makes each what part of a test name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlainRowTest,
    ::testing::Values(RowCase{"Commas",
                              "Date,Open,High,Low,Close,Volume",
                              ',',
                              "d,1,2,0.5,1.5,100\nnext",
                              18,
                              {1, 2, 0.5, 1.5, 100},
                              "d",
                              ""},
                      RowCase{"Semicolons",
                              "Date;Open;High;Low;Close;Volume",
                              ';',
                              "d;1;2;0.5;1.5;100\nnext",
                              18,
                              {1, 2, 0.5, 1.5, 100},
                              "d",
                              ""},
                      RowCase{"Tabs", "Close\tVolume", '\t', "1\t2\n", 4, {0, 0, 0, 1, 2}, "", ""},
                      RowCase{"CrLf", "Date;Close", ';', "d;1\r\nnext", 5, {0, 0, 0, 1, 0}, "d", ""},
                      RowCase{
                          "CommaInADate", "Date;Close", ';', "Jan 2, 1985;3\n", 14, {0, 0, 0, 3, 0}, "Jan 2, 1985", ""},
                      RowCase{"DateAndTime",
                              "Date;Time;Close",
                              ';',
                              "2024-01-02;09:30;-1e3\n",
                              22,
                              {0, 0, 0, -1000, 0},
                              "2024-01-02",
                              "09:30"},
                      RowCase{"SpacesInATextAreKept", "Date;Close", ';', " d ;1\n", 6, {0, 0, 0, 1, 0}, " d ", ""},
                      RowCase{"EmptyDate", "Date;Close", ';', ";1\n", 3, {0, 0, 0, 1, 0}, "", ""},
                      // Declined: the general reader has these.
                      RowCase{"CommaBetweenNumbers", "Close;Open", ';', "1,2\n", 0, {}, "", ""},
                      RowCase{"SemicolonBetweenNumbersOfACommaFile", "Close,Open", ',', "1;2\n", 0, {}, "", ""},
                      RowCase{"CommaRowOfASemicolonFile", "Date;Close", ';', "d,1\n", 0, {}, "", ""},
                      RowCase{"Quoted", "Date;Close", ';', "\"d\";1\n", 0, {}, "", ""},
                      RowCase{"SpaceBeforeANumber", "Date;Close", ';', "d; 1\n", 0, {}, "", ""},
                      RowCase{"SpaceAfterANumber", "Date;Close", ';', "d;1 \n", 0, {}, "", ""},
                      RowCase{"PlusSign", "Date;Close", ';', "d;+1\n", 0, {}, "", ""},
                      RowCase{"EmptyNumber", "Date;Close", ';', "d;\n", 0, {}, "", ""},
                      RowCase{"TooManyFields", "Date;Close", ';', "d;1;2\n", 0, {}, "", ""},
                      RowCase{"TooFewFields", "Date;Open;Close", ';', "d;1\n", 0, {}, "", ""},
                      RowCase{"LoneCr", "Close", ';', "1\r2\n", 0, {}, "", ""},
                      RowCase{"CrInADate", "Date;Close", ';', "d\r;1\n", 0, {}, "", ""},
                      RowCase{"NoLineEndBuffered", "Date;Close", ';', "d;1", 0, {}, "", ""},
                      RowCase{"CrLastBuffered", "Date;Close", ';', "d;1\r", 0, {}, "", ""},
                      RowCase{"NothingBuffered", "Close", ';', "", 0, {}, "", ""}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
