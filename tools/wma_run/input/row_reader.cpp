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

void CRowReader::ReadRow(std::uint64_t line, CBarStore& bars, CDateTexts& dates) {
  const std::size_t columns = Columns_.Columns;
  RequireFieldCount(Fields_, columns, Name_);
  RequireRoomForBar(Before_ + bars.size(), line, Name_);
  // From left to right, so that the first faulty field is the one named.
  CBar bar;
  for (std::size_t i = 0; i < columns; ++i) {
    if (Columns_.Numbers[i] != nullptr) bar.*Columns_.Numbers[i] = FieldNumber(Fields_[i], Columns_.NumberNames[i], Name_);
  }
  const std::string_view time = Columns_.Has(TimeColumn) ? Fields_[Columns_.At[TimeColumn]].Text : std::string_view();
  AddBar(bar, HasDates_ ? Fields_[Columns_.At[DateColumn]].Text : std::string_view(), time, bars, dates);
}

// Adds bar, its numbers read, with the texts of its date and time fields;
// a bar with both is dated "DATE TIME" in the table, a bar with one of them
// empty by the other alone.
void CRowReader::AddBar(CBar& bar, std::string_view date, std::string_view time, CBarStore& bars, CDateTexts& dates) {
  if (!Columns_.Has(OpenColumn)) bar.Open = bar.Close;
  if (!Columns_.Has(HighColumn)) bar.High = bar.Close;
  if (!Columns_.Has(LowColumn)) bar.Low = bar.Close;
  date = Trim(date);
  bar.Date = DateNumber(date);
  if (!Columns_.Has(TimeColumn)) {
    dates.Append(date);
  } else {
    time = Trim(time);
    bar.Time = TimeNumber(time);
    if (time.empty() || date.empty()) {
      dates.Append(time.empty() ? date : time);
    } else {
      Stamp_.assign(date).append(1, ' ').append(time);
      dates.Append(Stamp_);
    }
  }
  bars.Add(bar);
}
