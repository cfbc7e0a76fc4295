// The time of a row, for the readers that take one from each row (trades,
// and bars that a followed input updates): its Date or Timestamp field,
// or a Time alone, with a Time field beside it joined after a space, read
// by ParseTimestamp (timestamps.h); and the messages of the rows whose
// time is refused, built here alone. Pure functions; any thread.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_ROW_TIMES_H_
#define WMA_TOOLS_WMA_RUN_INPUT_ROW_TIMES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"

// The columns a row's time comes from, as messages name them: "Date", or
// "Date and Time", spelled as header spells them. REQUIRES:
// columns.Has(DateColumn), columns made from header.
std::string TimeColumnsName(const CColumnMap& columns, const std::vector<CField>& header);

// The text of the row's time (fields, a row of columns): the date field,
// trimmed, with the Time field after a space when there is one and it is
// not empty. May point into scratch. REQUIRES: columns.Has(DateColumn) and
// fields holds columns.Columns fields.
std::string_view RowTimeText(const CColumnMap& columns, const std::vector<CField>& fields, std::string& scratch);

// The row's time (RowTimeText read by ParseTimestamp), or the error for a
// text that is none: "NAME:LINE:COL: Date is not a time: "TEXT"" ("Date
// and Time are ..."), at the date field. timeName is TimeColumnsName's.
std::int64_t RowTime(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& timeName,
                     const std::string& name, std::string& scratch);

// "NAME:LINE:COL: the row's time T is before the last bar's, LAST", at
// the row's date field: T in UTC to its last digit, LAST as the caller
// dates the last bar.
CInputError TimeBeforeLastBarError(const CColumnMap& columns, const std::vector<CField>& fields,
                                   const std::string& name, std::int64_t time, const std::string& last);

// Where the row's time is, as messages name it: "NAME:LINE:COL: ".
std::string TimePlace(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& name);

#endif  // WMA_TOOLS_WMA_RUN_INPUT_ROW_TIMES_H_
