// Fast path for the common row of a price file: unquoted fields on one
// line, numbers with nothing around them. It accepts a subset of what the
// record reader and the table reader accept together, and gives the same
// bar; any other row, a faulty one included, it leaves to them. It reads
// fields up to the bytes CFieldEnds names, the same value the record
// reader splits by, so the two never disagree on the separator. Inline:
// it runs once a row. Pure; any thread.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_PLAIN_ROWS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_PLAIN_ROWS_H_

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

#include "host/qv_base_data.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"

// A row read on the fast path: its bar's numbers (the rest of the bar as a
// default CBar has it) and the untrimmed texts of its date and time fields,
// which point into the bytes read.
struct CPlainRow {
  CBar Bar;
  std::string_view Date;
  std::string_view Time;
};

// Reads the row that starts buffered, as CRecordReader::Buffered gives it
// (a \n after its bytes), into row: the numbers of the bar that columns
// name, and the date and time texts; the rest of row stays as it was.
// Returns the bytes it takes, its line end included, or 0 when the row is
// not plain or not all in buffered: then row is unspecified.
inline std::size_t ReadPlainRow(std::string_view buffered, const CColumnMap& columns, const CFieldEnds& ends,
                                CPlainRow& row) {
  const char* p = buffered.data();
  const char* const end = p + buffered.size();
  if (p == end) return 0;
  for (std::size_t field = 0; field < columns.Columns; ++field) {
    const char* fieldEnd = p;
    if (columns.Numbers[field] != nullptr) {
      const auto [last, error] = ReadNumber(p, end, row.Bar.*columns.Numbers[field]);
      if (error != std::errc() || last == p) return 0;
      fieldEnd = last;
    } else {
      if (*p == '"') return 0;
      while (!ends(*fieldEnd)) ++fieldEnd;  // the \n after the bytes ends it
      const std::string_view text(p, static_cast<std::size_t>(fieldEnd - p));
      if (field == columns.At[DateColumn]) row.Date = text;
      if (field == columns.At[TimeColumn]) row.Time = text;
    }
    if (fieldEnd == end) return 0;
    p = fieldEnd + 1;
    if (field + 1 < columns.Columns) {
      if (*fieldEnd != ends.Separator()) return 0;
    } else if (*fieldEnd == '\r' && p < end && *p == '\n') {
      ++p;
    } else if (*fieldEnd != '\n') {
      return 0;
    }
  }
  return static_cast<std::size_t>(p - buffered.data());
}

#endif  // WMA_TOOLS_WMA_RUN_INPUT_PLAIN_ROWS_H_
