#include "tools/wma_run/input/price_csv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/input/csv_records.h"

namespace {

std::string_view Trim(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

// The number text spells; none when it spells none, or one past the range
// of a double (outOfRange then says so).
std::optional<double> ParseNumber(std::string_view text, bool* outOfRange = nullptr) {
  text = WithoutPlusSign(Trim(text));
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = ReadNumber(text.data(), text.data() + text.size(), value);
  if (outOfRange != nullptr) *outOfRange = error == std::errc::result_out_of_range && end == text.data() + text.size();
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// yyyymmdd for trimmed dates that start with yyyy-mm-dd or yyyymmdd (a
// time may follow); 0 for anything else.
std::int32_t DateNumber(std::string_view text) {
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  const bool dashed = text.size() > 7 && text[4] == '-' && text[7] == '-';
  std::int32_t number = 0;
  for (std::size_t i = 0, digits = 0; digits < 8; ++i) {
    if (dashed && (i == 4 || i == 7)) continue;
    if (!digit(i)) return 0;
    number = number * 10 + (text[i] - '0');
    ++digits;
  }
  return number;
}

enum Column { DateColumn, OpenColumn, HighColumn, LowColumn, CloseColumn, VolumeColumn, TimeColumn, ColumnCount };
constexpr std::size_t Absent = std::numeric_limits<std::size_t>::max();

std::optional<Column> KnownColumn(const std::string& name) {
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

// hhmmss for trimmed times spelled exactly hh:mm, hh:mm:ss, hhmm or hhmmss;
// 0 for anything else.
std::int32_t TimeNumber(std::string_view text) {
  const bool colons = text.size() >= 5 && text[2] == ':' && (text.size() == 5 || text[5] == ':');
  if (colons ? text.size() != 5 && text.size() != 8 : text.size() != 4 && text.size() != 6) return 0;
  std::int32_t number = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (colons && (i == 2 || i == 5)) continue;
    if (text[i] < '0' || text[i] > '9') return 0;
    number = number * 10 + (text[i] - '0');
  }
  return text.size() == 4 || text.size() == 5 ? number * 100 : number;
}

// What a header without a Close column may really be: the first line of a
// file whose lines end in a lone CR (the whole file then reads as one
// line), or text that is not UTF-8 (UTF-16 puts a NUL beside every ASCII
// letter). Empty when it is neither.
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

// Bars counted before the rest are first estimated from the bytes they took.
constexpr std::size_t EstimateAfter = 1024;

class CTableReader {
 public:
  CTableReader(CByteSource& input, const CReadOptions& options)
      : Input_(input), Options_(options), Records_(input, options.BlockSize) {}

  CPriceTable Read() {
    ReadHeader();
    CPriceTable table;
    table.HasDates = At_[DateColumn] != Absent;
    for (;;) {
      const std::size_t bars = Bars_.size();
      if (bars == NextEstimate_) {
        Reserve(table);
        NextEstimate_ *= 2;
      }
      if (bars % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", bars, Records_.Position(), Input_.SizeHint());
      }
      if (Options_.PlainRowFastPath && ReadPlainRow(table)) continue;
      if (!Records_.Next(Fields_)) break;
      if (!Blank()) ReadRow(table);
    }
    if (Bars_.size() == 0) {
      throw CInputError(Where(HeaderLine_, 1) + "the file has a header but no bars" + WhatTheHeaderIs(Header_));
    }
    if (Options_.JoinBars) {
      table.Bars = Bars_.Take();
    } else {
      table.BarPieces = Bars_.TakePieces();
    }
    return table;
  }

 private:
  std::string Where(std::size_t line, std::size_t column) const { return PlaceInInput(Input_.Name(), line, column); }

  bool Blank() const { return Fields_.size() == 1 && Trim(Fields_[0].Text).empty(); }

  void ReadHeader() {
    while (Records_.Next(Fields_) && Blank()) {
    }
    At_.fill(Absent);
    std::string_view dateName;  // Date or Timestamp, whichever names the bar's date
    for (std::size_t i = 0; i < Fields_.size(); ++i) {
      // A mark left in a name (a file that starts with two) would make its
      // column look unknown, and the column would be dropped unseen.
      const std::size_t mark = Fields_[i].Text.find(ByteOrderMark);
      if (mark != std::string::npos) {
        std::string name = Fields_[i].Text;
        name.erase(mark, std::strlen(ByteOrderMark));
        throw CInputError(Where(Fields_[i].Line, Fields_[i].Column) + "the header's name \"" + Printable(name) +
                          "\" holds a byte-order mark (U+FEFF), as if the file started with two");
      }
      const std::string name = Lower(Trim(Fields_[i].Text));
      const std::optional<Column> known = KnownColumn(name);
      if (!known) continue;
      const std::string_view shown = name == "timestamp" ? "Timestamp" : ColumnNames[*known];
      if (At_[*known] != Absent) {
        const std::string place = Where(Fields_[i].Line, Fields_[i].Column);
        if (*known == DateColumn && shown != dateName) {
          throw CInputError(place + "the header names the bar's date twice, as " + std::string(dateName) + " and as " +
                            std::string(shown));
        }
        throw CInputError(place + "the header names a " + std::string(shown) + " column twice");
      }
      if (*known == DateColumn) dateName = shown;
      At_[*known] = i;
    }
    // A Time column alone is the bars' date (or timestamp); beside a Date
    // column it is their time of day.
    if (At_[DateColumn] == Absent) std::swap(At_[DateColumn], At_[TimeColumn]);
    HeaderLine_ = Fields_.empty() ? 1 : Fields_.front().Line;
    bool numbers = true;
    for (const CField& field : Fields_) {
      numbers = numbers && ParseNumber(field.Text).has_value();
      Header_ += field.Text;
    }
    if (At_[CloseColumn] == Absent) {
      // No record but blank ones (a quoted blank field is one), or bytes
      // that are all blank when the header is lone CRs and spaces.
      if (Fields_.empty() || Records_.InputIsBlank()) throw CInputError(Where(1, 1) + "the file is empty");
      if (numbers) {
        throw CInputError(Where(HeaderLine_, 1) + "no header line: the first line holds numbers, not column names");
      }
      throw CInputError(Where(HeaderLine_, 1) + "the header has no Close column" + WhatTheHeaderIs(Header_));
    }
    Columns_ = Fields_.size();
    FirstRowAt_ = Records_.Position();
    Numbers_.assign(Columns_, nullptr);
    NumberNames_.assign(Columns_, nullptr);
    for (std::size_t column = OpenColumn; column <= VolumeColumn; ++column) {
      if (At_[column] == Absent) continue;
      Numbers_[At_[column]] = BarNumbers[column];
      NumberNames_[At_[column]] = ColumnNames[column];
    }
  }

  // Fast path for the common row: unquoted fields on one line, numbers
  // with nothing around them, all in the block. Contract: it accepts a
  // subset of what Records_.Next and ReadRow accept, and gives the same bar;
  // for any other row, errors included, it reads nothing and returns false,
  // leaving the row to them. CReadOptions::PlainRowFastPath turns it off,
  // and the CSV fuzzer compares the two paths on every input.
  bool ReadPlainRow(CPriceTable& table) {
    const std::string_view buffered = Records_.Buffered();
    const char* p = buffered.data();
    const char* const end = p + buffered.size();
    if (p == end || Bars_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      return false;
    }
    CBar bar;
    std::string_view date;
    std::string_view time;
    for (std::size_t field = 0; field < Columns_; ++field) {
      const char* fieldEnd = p;
      if (Numbers_[field] != nullptr) {
        const auto [last, error] = std::from_chars(p, end, bar.*Numbers_[field]);
        if (error != std::errc() || last == p) return false;
        fieldEnd = last;
      } else {
        if (*p == '"') return false;
        while (!EndsField(*fieldEnd)) ++fieldEnd;  // the \n after the block ends it
        const std::string_view text(p, static_cast<std::size_t>(fieldEnd - p));
        if (field == At_[DateColumn]) date = text;
        if (field == At_[TimeColumn]) time = text;
      }
      if (fieldEnd == end) return false;
      p = fieldEnd + 1;
      if (field + 1 < Columns_) {
        if (*fieldEnd != ',') return false;
      } else if (*fieldEnd == '\r' && p < end && *p == '\n') {
        ++p;
      } else if (*fieldEnd != '\n') {
        return false;
      }
    }
    Records_.SkipLine(static_cast<std::size_t>(p - buffered.data()));
    AddBar(table, bar, date, time);
    return true;
  }

  void ReadRow(CPriceTable& table) {
    const std::size_t line = Records_.RecordLine();
    if (Fields_.size() != Columns_) {
      // Too few: where the row ends, after its last field; too many: where
      // the first field past the header's starts.
      const bool few = Fields_.size() < Columns_;
      const CField& field = few ? Fields_.back() : Fields_[Columns_];
      throw CInputError(Where(few ? field.EndLine : field.Line, few ? field.EndColumn : field.Column) + "the row has " +
                        std::to_string(Fields_.size()) + " fields, the header " + std::to_string(Columns_));
    }
    if (Bars_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw CInputError(Where(line, 1) + "more bars than a data object holds");
    }
    // From left to right, so that the first faulty field is the one named.
    CBar bar;
    for (std::size_t i = 0; i < Columns_; ++i) {
      if (Numbers_[i] == nullptr) continue;
      const CField& field = Fields_[i];
      bool outOfRange = false;
      const std::optional<double> value = ParseNumber(field.Text, &outOfRange);
      if (!value) {
        throw CInputError(Where(field.Line, field.Column) + NumberNames_[i] +
                          (outOfRange ? " is out of the range of a double: \"" : " is not a number: \"") +
                          Printable(field.Text) + "\"");
      }
      bar.*Numbers_[i] = *value;
    }
    const std::string_view time = At_[TimeColumn] != Absent ? Fields_[At_[TimeColumn]].Text : std::string_view();
    AddBar(table, bar, table.HasDates ? Fields_[At_[DateColumn]].Text : std::string_view(), time);
  }

  // Adds bar, its numbers read, with the texts of its date and time
  // fields; a bar with both is dated "DATE TIME" in the table, a bar
  // with one of them empty by the other alone.
  void AddBar(CPriceTable& table, CBar& bar, std::string_view date, std::string_view time) {
    if (At_[OpenColumn] == Absent) bar.Open = bar.Close;
    if (At_[HighColumn] == Absent) bar.High = bar.Close;
    if (At_[LowColumn] == Absent) bar.Low = bar.Close;
    date = Trim(date);
    bar.Date = DateNumber(date);
    if (At_[TimeColumn] == Absent) {
      table.Dates.Append(date);
    } else {
      time = Trim(time);
      bar.Time = TimeNumber(time);
      if (time.empty() || date.empty()) {
        table.Dates.Append(time.empty() ? date : time);
      } else {
        Stamp_.assign(date).append(1, ' ').append(time);
        table.Dates.Append(Stamp_);
      }
    }
    Bars_.Add(bar);
  }

  // Room for the bars the rest of the input holds at the rate of the rows
  // so far, and a quarter more, so that rows that grow longer cost no copy;
  // the dates' room at their mean length so far. Never more than the rest
  // of the input could hold (a bar takes a byte for each field at least,
  // and a date no more bytes than the input has left), and a hint only:
  // when the room cannot be had, or proves short, the bars and dates grow
  // in pieces. Made once, then estimated again each time the bars have
  // doubled: room more than twice the new estimate is given back, so that
  // short first rows cannot hold memory that later ones need.
  void Reserve(CPriceTable& table) {
    const std::uint64_t size = Input_.SizeHint();
    const std::uint64_t at = Records_.Position();
    const std::uint64_t read = at - FirstRowAt_;
    const std::uint64_t bars = Bars_.size();
    if (size <= at || read == 0) return;
    const std::uint64_t rest = size - at;
    const std::uint64_t estimate = rest / read * bars + rest % read * bars / read;
    const std::uint64_t more = std::min({estimate + estimate / 4, rest / (Columns_ + 1) + 1,
                                         static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - bars});
    const bool first = !Reserved_;
    Reserved_ = true;
    // Bars handed over in pieces need no room of one vector.
    if (Options_.JoinBars && (first || Bars_.Room() > 2 * (bars + more) + EstimateAfter)) {
      try {
        Bars_.Reserve(static_cast<std::size_t>(bars + more));
      } catch (const std::bad_alloc&) {
      } catch (const std::length_error&) {
      }
    }
    if (!first) return;
    const std::uint64_t dateBytes = std::min(rest, table.Dates.TextBytes() * (more + more / 4) / bars);
    try {
      table.Dates.Reserve(static_cast<std::size_t>(more), static_cast<std::size_t>(dateBytes));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }

  CByteSource& Input_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CBarStore Bars_;
  std::vector<CField> Fields_;
  std::string Stamp_;   // a bar's date and time, joined
  std::string Header_;  // the header's fields, joined, for hints about what the file is
  std::array<std::size_t, ColumnCount> At_;
  std::size_t Columns_ = 0;
  std::vector<double CBar::*> Numbers_;   // where each field's number goes; null for fields that hold none
  std::vector<const char*> NumberNames_;  // the column name of each field that holds a number
  std::size_t HeaderLine_ = 1;
  std::uint64_t FirstRowAt_ = 0;
  bool Reserved_ = false;
  std::size_t NextEstimate_ = EstimateAfter;  // the bars read when the room is next estimated
};

}  // namespace

CPriceTable ReadPriceCsv(CByteSource& input, const CReadOptions& options) {
  return CTableReader(input, options).Read();
}

CPriceTable ReadPriceCsv(std::string_view text, const std::string& name) {
  CTextSource input(text, name);
  CReadOptions options;
  options.BlockSize = std::min(text.size() + 1, options.BlockSize);
  return ReadPriceCsv(input, options);
}
