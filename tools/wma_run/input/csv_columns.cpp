#include "tools/wma_run/input/csv_columns.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/field_text.h"

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

std::optional<CColumn> KnownColumn(const std::string& name) {
  if (name == "date" || name == "timestamp") return DateColumn;
  if (name == "time") return TimeColumn;
  if (name == "open") return OpenColumn;
  if (name == "high") return HighColumn;
  if (name == "low") return LowColumn;
  if (name == "close") return CloseColumn;
  if (name == "volume") return VolumeColumn;
  return std::nullopt;
}

const char* const ColumnNames[ColumnCount] = {"Date", "Open", "High", "Low", "Close", "Volume", "Time"};
// Where the number of each column from Open to Volume goes in a bar.
constexpr double CBar::*BarNumbers[ColumnCount] = {nullptr,    &CBar::Open,  &CBar::High,
                                                   &CBar::Low, &CBar::Close, &CBar::Volume};

// What a header may really be: the first line of a file whose lines end in
// a lone CR (the whole file then reads as one line), or text that is not
// UTF-8 (UTF-16 puts a NUL beside every ASCII letter). Empty when it is
// neither.
std::string WhatTheHeaderIs(std::string_view header) {
  if (header.find('\0') != std::string_view::npos || header.rfind("\xFF\xFE", 0) == 0 ||
      header.rfind("\xFE\xFF", 0) == 0) {
    return ": the file is not UTF-8 text (NUL bytes or a UTF-16 byte-order mark: UTF-16?)";
  }
  if (header.find('\r') != std::string_view::npos) {
    return ": no line ending found, only lone carriage returns (CR), which do not end a line here";
  }
  return "";
}

// The input as a message names it in a sentence: "standard input", or
// "the file" for a path.
std::string InputNoun(const std::string& name) {
  return name == StandardInputName ? std::string(StandardInputName) : std::string("the file");
}

CInputError NamedTwice(const CField& field, const std::string& name, std::string_view shown) {
  return CInputError(PlaceInInput(name, field.Line, field.Column) + "the header names a " + std::string(shown) +
                     " column twice");
}

}  // namespace

CColumnMap MapColumns(const std::vector<CField>& header, const std::string& name) {
  CColumnMap columns;
  columns.At.fill(Absent);
  std::string_view dateName;  // Date or Timestamp, whichever names the bar's date
  for (std::size_t i = 0; i < header.size(); ++i) {
    const CField& field = header[i];
    // A mark left in a name would make its column look unknown, and the
    // column would be dropped unseen. The reader skips one mark at the
    // input's start, so one that opens the first name of line 1 is a second.
    const std::size_t mark = field.Text.find(ByteOrderMark);
    if (mark != std::string::npos) {
      std::string shown = field.Text;
      shown.erase(mark, std::strlen(ByteOrderMark));
      const bool second = mark == 0 && i == 0 && field.Line == 1;
      throw CInputError(PlaceInInput(name, field.Line, field.Column) + "the header's name \"" + Printable(shown) +
                        "\" holds a byte-order mark (U+FEFF), " +
                        (second ? "as if " + InputNoun(name) + " started with two"
                                : "which belongs only at the start of " + InputNoun(name)));
    }
    const std::string lower = Lower(Trim(field.Text));
    const std::optional<CColumn> known = KnownColumn(lower);
    if (!known) continue;
    const std::string_view shown = lower == "timestamp" ? "Timestamp" : ColumnNames[*known];
    if (columns.Has(*known)) {
      if (*known == DateColumn && shown != dateName) {
        throw CInputError(PlaceInInput(name, field.Line, field.Column) + "the header names the bar's date twice, as " +
                          std::string(dateName) + " and as " + std::string(shown));
      }
      throw NamedTwice(field, name, shown);
    }
    if (*known == DateColumn) dateName = shown;
    columns.At[*known] = i;
  }
  // A Time column alone is the bars' date (or timestamp); beside a Date
  // column it is their time of day.
  if (!columns.Has(DateColumn)) std::swap(columns.At[DateColumn], columns.At[TimeColumn]);
  columns.HeaderLine = header.empty() ? 1 : header.front().Line;
  columns.Columns = header.size();
  columns.Numbers.assign(columns.Columns, nullptr);
  columns.NumberNames.assign(columns.Columns, nullptr);
  for (std::size_t column = OpenColumn; column <= VolumeColumn; ++column) {
    if (!columns.Has(static_cast<CColumn>(column))) continue;
    columns.Numbers[columns.At[column]] = BarNumbers[column];
    columns.NumberNames[columns.At[column]] = ColumnNames[column];
  }
  std::string joined;
  for (const CField& field : header) joined += field.Text;
  columns.Hint = WhatTheHeaderIs(joined);
  return columns;
}

std::size_t FindColumn(const std::vector<CField>& header, std::string_view name, const std::string& inputName) {
  const std::string wanted = Lower(name);
  std::size_t at = Absent;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (Lower(Trim(header[i].Text)) != wanted) continue;
    if (at != Absent) throw NamedTwice(header[i], inputName, name);
    at = i;
  }
  return at;
}

CInputError NoCloseColumn(const std::vector<CField>& header, const CColumnMap& columns, const std::string& name,
                          bool inputIsBlank, bool inputIsEmpty, const char* wanted) {
  if (inputIsBlank) {
    return CInputError(PlaceInInput(name, 1, 1) + InputNoun(name) +
                       (inputIsEmpty ? " is empty" : " holds only blank lines"));
  }
  bool numbers = true;
  for (const CField& field : header) numbers = numbers && ParseNumber(field.Text).has_value();
  const std::string place = PlaceInInput(name, columns.HeaderLine, 1);
  if (numbers) return CInputError(place + "no header line: the first line holds numbers, not column names");
  return CInputError(place + "the header has no " + wanted + " column" + columns.Hint);
}

CInputError NoBars(const CColumnMap& columns, const std::string& name) {
  return CInputError(PlaceInInput(name, columns.HeaderLine, 1) + "the file has a header but no bars" + columns.Hint);
}
