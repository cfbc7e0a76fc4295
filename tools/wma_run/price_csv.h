// Reading price bars from CSV text.
//
// The text has a header line naming its columns; names are matched without
// regard to case. Close is required; Date (or Time, or Timestamp), Open,
// High, Low and Volume are used when present, other columns are ignored.
// Fields are separated by commas and may be quoted ("a ""b"", c"); CRLF line
// ends, a UTF-8 byte-order mark and blank lines are accepted. Numbers are
// read in the C form whatever the locale (nan, inf and -inf included).
#ifndef WMA_TOOLS_WMA_RUN_PRICE_CSV_H_
#define WMA_TOOLS_WMA_RUN_PRICE_CSV_H_

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_base_data.h"

// Bad input: the message names the source, the line and the column
// ("bars.csv:12:7: ...").
class CInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CPriceTable {
  std::vector<CBar> Bars;
  // The date text of every bar, as the file spells it; empty strings when
  // the file has no date column.
  std::vector<std::string> Dates;
  bool HasDates = false;
};

// Reads the bars of text. source names the text in error messages.
// Throws CInputError when the text is empty, has no header or no Close
// column, when a row has too few or too many fields, when a used field is
// not a number, or when a quote is left open.
CPriceTable ReadPriceCsv(std::string_view text, const std::string& source);

#endif  // WMA_TOOLS_WMA_RUN_PRICE_CSV_H_
