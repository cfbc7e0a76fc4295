// Which field of a header holds each column: names trimmed and matched in
// any case, unknown names ignored, Timestamp or a lone Time as the bars'
// date, a Time beside a date as their time of day, numbers only in Open,
// High, Low, Close and Volume.

#include "tools/wma_run/input/csv_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds header rows by hand and checks the map that MapColumns makes of them, without reading any
// input. Header sets just the text of each field; the refusal test then fills in Column itself,
// because the errors are placed by it. The accepting test checks the map in both directions: from
// column to field through At, and from field back to number column through Numbers and
// NumberNames.
std::vector<CField> Header(const std::vector<std::string>& names) {
  std::vector<CField> fields;
  for (const std::string& name : names) {
    fields.emplace_back();
    fields.back().Text = name;
  }
  return fields;
}

constexpr std::size_t N = Absent;

TEST(CsvColumns, EachColumnFindsItsField) {
  const struct {
    std::vector<std::string> names;
    // Date, Open, High, Low, Close, Volume, Time
    std::array<std::size_t, ColumnCount> at;
  } cases[] = {
      {{"Date", "Open", "High", "Low", "Close", "Volume"}, {0, 1, 2, 3, 4, 5, N}},
      {{"Close"}, {N, N, N, N, 0, N, N}},
      {{" cLoSe\t", "VOLUME"}, {N, N, N, N, 0, 1, N}},
      {{"Symbol", "Close", "Note"}, {N, N, N, N, 1, N, N}},
      {{"Timestamp", "Close"}, {0, N, N, N, 1, N, N}},
      {{"Close", "Time"}, {1, N, N, N, 0, N, N}},
      {{"Time", "Date", "Close"}, {1, N, N, N, 2, N, 0}},
      {{"Timestamp", "Close", "time"}, {0, N, N, N, 1, N, 2}},
      {{"Date", "Opening", "Closed"}, {0, N, N, N, N, N, N}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    const CColumnMap columns = MapColumns(Header(c.names), "h.csv");
    EXPECT_EQ(columns.At, c.at);
    EXPECT_EQ(columns.Columns, c.names.size());
    // In the order of At. Date and Time are null because they hold no plain number, so their
    // fields must have no entry in Numbers, just like ignored fields.
    const char* const named[] = {nullptr, "Open", "High", "Low", "Close", "Volume", nullptr};
    for (std::size_t field = 0; field < c.names.size(); ++field) {
      // Searches At backwards for the column that points at this field. With Symbol, Close, Note,
      // field 1 stops at column 4, Close, while field 0 runs to ColumnCount, which marks an
      // ignored name.
      std::size_t column = 0;
      while (column < ColumnCount && c.at[column] != field) ++column;
      const bool number = column < ColumnCount && named[column] != nullptr;
      EXPECT_EQ(columns.Numbers[field] != nullptr, number) << field;
      EXPECT_STREQ(columns.NumberNames[field], number ? named[column] : nullptr) << field;
    }
  }
}

TEST(CsvColumns, NamesGivenTwiceAreRefusedWhereTheSecondStands) {
  const struct {
    std::vector<std::string> names;
    std::size_t column;
    const char* says;
  } cases[] = {
      {{"Close", "close"}, 7, "the header names a Close column twice"},
      {{"Date", "Close", "Timestamp"}, 12, "names the bar's date twice, as Date and as Timestamp"},
      {{"Time", "Close", "TIME"}, 12, "the header names a Time column twice"},
      {{"Close", "Da\xEF\xBB\xBFte"}, 7, "the header's name \"Date\" holds a byte-order mark"},
  };
  for (const auto& c : cases) {
    std::vector<CField> header = Header(c.names);
    std::size_t at = 1;
    for (CField& field : header) {
      field.Column = at;
      // One more for the separator: Date starts at 1, Close at 6, Timestamp at 12.
      at += field.Text.size() + 1;
    }
    try {
      MapColumns(header, "h.csv");
      ADD_FAILURE() << "no error for " << c.says;
    } catch (const CInputError& error) {
      const std::string message = error.what();
      // The place is the start of the field, even for a byte-order mark in the middle of its name.
      EXPECT_EQ(message.rfind("h.csv:1:" + std::to_string(c.column) + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

// A mark that opens the first name of line 1 follows the one the reader
// skipped; anywhere else it is out of place, and the message says which,
// calling standard input by its name.
TEST(CsvColumns, AByteOrderMarkIsReportedForWhereItStands) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::vector<std::string> names;
    std::size_t line;
    const char* input;
    std::string says;  // the whole message
  } cases[] = {
      {{mark + "Date", "Close"}, 1, "h.csv",
       "h.csv:1:1: the header's name \"Date\" holds a byte-order mark (U+FEFF), as if the file started with two"},
      {{mark + "Date", "Close"}, 3, "h.csv",
       "h.csv:3:1: the header's name \"Date\" holds a byte-order mark (U+FEFF), which belongs only at the start of "
       "the file"},
      {{" " + mark + "Date", "Close"}, 1, "h.csv",
       "h.csv:1:1: the header's name \" Date\" holds a byte-order mark (U+FEFF), which belongs only at the start of "
       "the file"},
      {{"Close", mark + "Date"}, 1, "h.csv",
       "h.csv:1:7: the header's name \"Date\" holds a byte-order mark (U+FEFF), which belongs only at the start of "
       "the file"},
      {{mark + "Date", "Close"}, 1, "standard input",
       "standard input:1:1: the header's name \"Date\" holds a byte-order mark (U+FEFF), as if standard input "
       "started with two"},
      {{mark + "Date", "Close"}, 2, "standard input",
       "standard input:2:1: the header's name \"Date\" holds a byte-order mark (U+FEFF), which belongs only at the "
       "start of standard input"},
  };
  for (const auto& c : cases) {
    std::vector<CField> header = Header(c.names);
    std::size_t at = 1;
    for (CField& field : header) {
      field.Line = c.line;
      field.Column = at;
      at += field.Text.size() + 1;
    }
    try {
      MapColumns(header, c.input);
      ADD_FAILURE() << "no error for " << c.says;
    } catch (const CInputError& error) {
      EXPECT_EQ(error.what(), c.says);
    }
  }
}

// An input with no record but blank ones: empty, or blank lines, in the
// words of a file or of standard input.
TEST(CsvColumns, ABlankInputSaysWhatItHolds) {
  const struct {
    bool empty;
    const char* input;
    const char* says;
  } cases[] = {
      {true, "h.csv", "h.csv:1:1: the file is empty"},
      {false, "h.csv", "h.csv:1:1: the file holds only blank lines"},
      {true, "standard input", "standard input:1:1: standard input is empty"},
      {false, "standard input", "standard input:1:1: standard input holds only blank lines"},
  };
  for (const auto& c : cases) {
    const CColumnMap columns = MapColumns({}, c.input);
    EXPECT_EQ(NoCloseColumn({}, columns, c.input, true, c.empty).what(), std::string(c.says));
  }
}

}  // namespace
