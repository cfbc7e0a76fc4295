#include "tools/wma_run/input/row_reader.h"

#include <optional>
#include <string_view>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/field_text.h"
#include "tools/wma_run/input/plain_rows.h"

bool CRowReader::ReadRecord(CRecordReader& records, CBarStore& bars, CDateTexts& dates) {
  // Rows past the most bars, and rows too long to be sure of, go to the
  // general path, which refuses them.
  if (FastPath_ && Before_ + bars.size() < MaxBarsInAVector) {
    CPlainRow plain;
    const std::size_t size = ReadPlainRow(records.Buffered(), Columns_, records.FieldEnds(), plain);
    if (size != 0 && size <= MaxRecordBytes) {
      records.SkipLine(size);
      AddBar(plain.Bar, plain.Date, plain.Time, bars, dates);
      return true;
    }
  }
  if (!records.Next(Fields_)) return false;
  if (!IsBlankRecord(Fields_)) ReadRow(records.RecordLine(), bars, dates);
  return true;
}

bool IsBlankRecord(const std::vector<CField>& fields) { return fields.size() == 1 && Trim(fields[0].Text).empty(); }

void RequireFieldCount(const std::vector<CField>& fields, std::size_t columns, const std::string& name) {
  if (fields.size() == columns) return;
  // Too few: where the row ends, after its last field; too many: where
  // the first field past the header's starts.
  const bool few = fields.size() < columns;
  const CField& field = few ? fields.back() : fields[columns];
  throw CInputError(PlaceInInput(name, few ? field.EndLine : field.Line, few ? field.EndColumn : field.Column) +
                    "the row has " + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                    ", the header " + std::to_string(columns));
}

void RequireRoomForBar(std::size_t held, std::uint64_t line, const std::string& name) {
  if (held >= MaxBars) throw CInputError(PlaceInInput(name, line, 1) + "more bars than a data object holds");
  if (held >= MaxBarsInAVector) {
    throw COutOfMemory(PlaceInInput(name, line, 1) + "out of memory: this build holds at most " +
                       std::to_string(MaxBarsInAVector) + " bars, the most one vector of them can hold");
  }
}

double FieldNumber(const CField& field, const char* column, const std::string& name) {
  bool outOfRange = false;
  const std::optional<double> value = ParseNumber(field.Text, &outOfRange);
  if (!value) {
    throw CInputError(PlaceInInput(name, field.Line, field.Column) + column +
                      (outOfRange ? " is out of the range of a double: \"" : " is not a number: \"") +
                      Printable(field.Text) + "\"");
  }
  return *value;
}

namespace {

// Completes bar, its numbers read, from the texts of its date and time
// fields, and returns its date text, which may point into scratch: a bar
// with both is dated "DATE TIME" in the table, a bar with one of them
// empty by the other alone.
std::string_view CompleteBar(const CColumnMap& columns, CBar& bar, std::string_view date, std::string_view time,
                             std::string& scratch) {
  if (!columns.Has(OpenColumn)) bar.Open = bar.Close;
  if (!columns.Has(HighColumn)) bar.High = bar.Close;
  if (!columns.Has(LowColumn)) bar.Low = bar.Close;
  date = Trim(date);
  bar.Date = DateNumber(date);
  if (!columns.Has(TimeColumn)) return date;
  time = Trim(time);
  bar.Time = TimeNumber(time);
  if (time.empty() || date.empty()) return time.empty() ? date : time;
  scratch.assign(date).append(1, ' ').append(time);
  return scratch;
}

// The numbers of a row's fields, from left to right, so that the first
// faulty field is the one named; then the bar completed.
std::string_view FieldsBar(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& name,
                           CBar& bar, std::string& scratch) {
  for (std::size_t i = 0; i < columns.Columns; ++i) {
    if (columns.Numbers[i] != nullptr) bar.*columns.Numbers[i] = FieldNumber(fields[i], columns.NumberNames[i], name);
  }
  const std::string_view time = columns.Has(TimeColumn) ? fields[columns.At[TimeColumn]].Text : std::string_view();
  const std::string_view date = columns.Has(DateColumn) ? fields[columns.At[DateColumn]].Text : std::string_view();
  return CompleteBar(columns, bar, date, time, scratch);
}

}  // namespace

void ReadRowFields(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& name, CBar& bar,
                   std::string& text, std::string& scratch) {
  RequireFieldCount(fields, columns.Columns, name);
  bar = CBar();
  const std::string_view date = FieldsBar(columns, fields, name, bar, scratch);
  text.assign(date);
}

void CRowReader::ReadRow(std::uint64_t line, CBarStore& bars, CDateTexts& dates) {
  RequireFieldCount(Fields_, Columns_.Columns, Name_);
  RequireRoomForBar(Before_ + bars.size(), line, Name_);
  CBar bar;
  dates.Append(FieldsBar(Columns_, Fields_, Name_, bar, Stamp_));
  bars.Add(bar);
}

void CRowReader::AddBar(CBar& bar, std::string_view date, std::string_view time, CBarStore& bars, CDateTexts& dates) {
  dates.Append(CompleteBar(Columns_, bar, date, time, Stamp_));
  bars.Add(bar);
}
