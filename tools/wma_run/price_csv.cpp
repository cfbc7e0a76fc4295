/*
 * Turns CSV text into a price table in a single pass. The record reader hands out one record at a
 * time as unquoted fields with their positions; the first record that is not blank is the header
 * and fixes which field feeds which member of a bar. Each later record that is not blank becomes
 * one bar and one date text, so the two lists stay equally long. The same vector of fields is
 * refilled for every record, so a record must be used up before the next is read. Bad input leaves
 * by CInputError, and no partial table is returned.
 */
#include "tools/wma_run/price_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

struct CField {
  std::string Text;
  std::size_t Line;
  std::size_t Column;  // 1-based byte position in its line
};

// Splits text into records of fields, quote-aware, tracking where each
// field starts.
class CRecordReader {
 public:
  // Keeps a view of text and a reference to source, copying neither: both must outlive the reader.
  CRecordReader(std::string_view text, const std::string& source) : Text_(text), Source_(source) {}

  // The next record, or false at the end of the text.
  bool Next(std::vector<CField>& fields) {
    fields.clear();
    // A line end that closes the text starts no further record: "a\n" gives one record, and the
    // second call stops here.
    if (At_ >= Text_.size()) return false;
    // Saved before the fields are read, because a quoted field may hold line ends and move Line_
    // on.
    RecordLine_ = Line_;
    for (;;) {
      fields.push_back(ReadField());
      if (At_ >= Text_.size()) return true;
      const char separator = Text_[At_++];
      if (separator == ',') {
        // A comma always leads to another ReadField, even at the end of the text, so "a," gives
        // two fields, the second empty.
        ++Column_;
        continue;
      }
      // A line end: \n or \r\n.
      if (separator == '\r' && At_ < Text_.size() && Text_[At_] == '\n') ++At_;
      ++Line_;
      Column_ = 1;
      return true;
    }
  }

  std::size_t RecordLine() const { return RecordLine_; }

 private:
  CField ReadField() {
    CField field{{}, Line_, Column_};
    if (At_ < Text_.size() && Text_[At_] == '"') {
      ++At_;
      ++Column_;
      for (;;) {
        if (At_ >= Text_.size()) {
          // Names where the quote was opened, since the reader has by now run to the end of the
          // text.
          throw CInputError(Source_ + ":" + std::to_string(field.Line) + ":" + std::to_string(field.Column) +
                            ": quoted field is not closed");
        }
        const char ch = Text_[At_++];
        ++Column_;
        if (ch == '"') {
          // Two quotes in a row stand for one: "a""b" with its outer quotes gives a"b, and only a
          // quote not followed by another closes the field.
          if (At_ < Text_.size() && Text_[At_] == '"') {
            field.Text += '"';
            ++At_;
            ++Column_;
            continue;
          }
          break;
        }
        // A line end inside quotes is content, but it is still counted, so that the positions of
        // later fields stay right.
        if (ch == '\n') {
          ++Line_;
          Column_ = 1;
        }
        field.Text += ch;
      }
      // Text after the closing quote, up to the separator, is kept as is.
    }
    // A \r ends the field only before \n or at the end of the text; anywhere else it is content.
    while (At_ < Text_.size() && Text_[At_] != ',' && Text_[At_] != '\n' &&
           !(Text_[At_] == '\r' && (At_ + 1 == Text_.size() || Text_[At_ + 1] == '\n'))) {
      field.Text += Text_[At_++];
      ++Column_;
    }
    return field;
  }

  std::string_view Text_;
  const std::string& Source_;
  // The next unread byte; Line_ and Column_ give its position and must move with it.
  std::size_t At_ = 0;
  std::size_t Line_ = 1;
  std::size_t Column_ = 1;
  std::size_t RecordLine_ = 1;
};

std::string_view Trim(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

// An empty line reads as one empty field. A lone comma reads as two, so it is not blank and has
// its fields counted.
bool Blank(const std::vector<CField>& fields) { return fields.size() == 1 && Trim(fields[0].Text).empty(); }

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  // from_chars accepts a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range: from_chars leaves value alone; such text is not a price.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// yyyymmdd for dates spelled yyyy-mm-dd or yyyymmdd (a time may follow);
// 0 for anything else.
std::int32_t DateNumber(std::string_view text) {
  text = Trim(text);
  std::string digits;
  // A dash is passed over only at index 4 or 7. "2024-01-15 09:30" has its eight digits after
  // index 9 and gives 20240115; "2024-1-15" stops at index 6 with five digits and gives 0. The
  // month and day are not checked against the calendar.
  for (std::size_t i = 0; i < text.size() && digits.size() < 8; ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digits += ch;
    } else if (!(ch == '-' && (i == 4 || i == 7))) {
      break;
    }
  }
  if (digits.size() != 8) return 0;
  // Eight digits are at most 99999999, which fits std::int32_t.
  return std::stoi(digits);
}

// ColumnNames and the numbers array in ReadPriceCsv follow this order. The date comes first so
// that a loop from OpenColumn covers just the numeric columns.
enum Column { DateColumn, OpenColumn, HighColumn, LowColumn, CloseColumn, VolumeColumn, ColumnCount };
constexpr std::size_t Absent = std::numeric_limits<std::size_t>::max();

std::optional<Column> KnownColumn(const std::string& name) {
  if (name == "date" || name == "time" || name == "timestamp") return DateColumn;
  if (name == "open") return OpenColumn;
  if (name == "high") return HighColumn;
  if (name == "low") return LowColumn;
  if (name == "close") return CloseColumn;
  if (name == "volume") return VolumeColumn;
  return std::nullopt;
}

const char* const ColumnNames[ColumnCount] = {"Date", "Open", "High", "Low", "Close", "Volume"};

}  // namespace

CPriceTable ReadPriceCsv(std::string_view text, const std::string& source) {
  // Left in place, the byte-order mark would become part of the first column's name and keep it
  // from matching.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto where = [&](std::size_t line, std::size_t column) {
    return source + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
  };
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    throw CInputError(source + ":1:1: the file is empty");
  }

  CRecordReader reader(text, source);
  std::vector<CField> fields;
  while (reader.Next(fields) && Blank(fields)) {
  }

  // The header.
  std::array<std::size_t, ColumnCount> at;
  at.fill(Absent);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string name = Lower(Trim(fields[i].Text));
    const std::optional<Column> known = KnownColumn(name);
    if (!known) continue;
    if (at[*known] != Absent) {
      throw CInputError(where(fields[i].Line, fields[i].Column) + "the header names a " + ColumnNames[*known] +
                        " column twice");
    }
    at[*known] = i;
  }
  // fields is empty when the text held only blank records, such as a lone pair of quotes: the last
  // Next cleared it.
  const std::size_t headerLine = fields.empty() ? 1 : fields.front().Line;
  if (at[CloseColumn] == Absent) {
    if (std::all_of(fields.begin(), fields.end(), [](const CField& f) { return ParseNumber(f.Text).has_value(); })) {
      throw CInputError(where(headerLine, 1) + "no header line: the first line holds numbers, not column names");
    }
    throw CInputError(where(headerLine, 1) + "the header has no Close column");
  }
  // Taken now, because the rows are read into the same vector.
  const std::size_t columns = fields.size();

  CPriceTable table;
  table.HasDates = at[DateColumn] != Absent;
  while (reader.Next(fields)) {
    if (Blank(fields)) continue;
    const std::size_t line = reader.RecordLine();
    if (fields.size() < columns) {
      const CField& last = fields.back();
      throw CInputError(where(line, last.Column + last.Text.size()) + "the row has " + std::to_string(fields.size()) +
                        " fields, the header " + std::to_string(columns));
    }
    if (fields.size() > columns) {
      const CField& extra = fields[columns];
      throw CInputError(where(extra.Line, extra.Column) + "the row has " + std::to_string(fields.size()) +
                        " fields, the header " + std::to_string(columns));
    }
    // Checked before the bar is added, so every bar's index fits std::int32_t.
    if (table.Bars.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw CInputError(where(line, 1) + "more bars than a data object holds");
    }
    CBar bar;
    // Points into this row's bar, indexed by Column. The date's null entry is not reached, as the
    // loop starts at OpenColumn.
    double* const numbers[ColumnCount] = {nullptr, &bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Volume};
    for (std::size_t column = OpenColumn; column < ColumnCount; ++column) {
      if (at[column] == Absent) continue;
      const CField& field = fields[at[column]];
      const std::optional<double> value = ParseNumber(field.Text);
      if (!value) {
        throw CInputError(where(field.Line, field.Column) + ColumnNames[column] + " is not a number: \"" + field.Text +
                          "\"");
      }
      *numbers[column] = *value;
    }
    // Comes after the loop, when Close has been read. With only a Close of 10.5, Open, High and
    // Low become 10.5 too.
    if (at[OpenColumn] == Absent) bar.Open = bar.Close;
    if (at[HighColumn] == Absent) bar.High = bar.Close;
    if (at[LowColumn] == Absent) bar.Low = bar.Close;
    if (table.HasDates) {
      const std::string& date = fields[at[DateColumn]].Text;
      bar.Date = DateNumber(date);
      table.Dates.emplace_back(Trim(date));
    } else {
      // Keeps one text per bar, as FormatTable reads Dates by the bar's index.
      table.Dates.emplace_back();
    }
    table.Bars.push_back(bar);
  }
  if (table.Bars.empty()) throw CInputError(where(headerLine, 1) + "the file has a header but no bars");
  return table;
}
