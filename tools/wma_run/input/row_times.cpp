#include "tools/wma_run/input/row_times.h"

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/field_text.h"
#include "tools/wma_run/input/timestamps.h"

std::string TimeColumnsName(const CColumnMap& columns, const std::vector<CField>& header) {
  std::string name(Trim(header[columns.At[DateColumn]].Text));
  if (columns.Has(TimeColumn)) name += " and " + std::string(Trim(header[columns.At[TimeColumn]].Text));
  return name;
}

std::string_view RowTimeText(const CColumnMap& columns, const std::vector<CField>& fields, std::string& scratch) {
  std::string_view time = Trim(fields[columns.At[DateColumn]].Text);
  if (columns.Has(TimeColumn)) {
    const std::string_view ofDay = Trim(fields[columns.At[TimeColumn]].Text);
    if (!ofDay.empty()) {
      scratch.assign(time).append(1, ' ').append(ofDay);
      time = scratch;
    }
  }
  return time;
}

std::string TimePlace(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& name) {
  const CField& field = fields[columns.At[DateColumn]];
  return PlaceInInput(name, field.Line, field.Column);
}

std::int64_t RowTime(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& timeName,
                     const std::string& name, std::string& scratch) {
  const std::string_view text = RowTimeText(columns, fields, scratch);
  const std::optional<std::int64_t> time = ParseTimestamp(text);
  if (!time) {
    throw CInputError(TimePlace(columns, fields, name) + timeName + (columns.Has(TimeColumn) ? " are" : " is") +
                      " not a time: \"" + Printable(text) + "\"");
  }
  return *time;
}

CInputError TimeBeforeLastBarError(const CColumnMap& columns, const std::vector<CField>& fields,
                                   const std::string& name, std::int64_t time, const std::string& last) {
  return CInputError(TimePlace(columns, fields, name) + "the row's time " + TimeText(time, FractionDigitsFor(time)) +
                     " is before the last bar's, " + last);
}
