// Reading trades from CSV text into bars of one interval (tick_bars.h), in
// one pass on the calling thread. The header is read as a price file's
// (price_csv.h: names trimmed and matched without regard to ASCII case, a
// byte-order mark, blank lines, quotes, the separator); a row is a trade:
//   - its time from the Date or Timestamp field (or a Time alone), with a
//     Time field beside it joined after a space, in the forms ParseTimestamp
//     reads (timestamps.h);
//   - its price from Price, else Close;
//   - its size from Size, else Volume; without either each trade counts 1.
// Other columns are ignored. Numbers are read as in a price file, and must
// be finite.
//
// The bars are dated by their start in UTC, "yyyy-mm-dd hh:mm:ss", with
// ".mmm" when the interval is not whole seconds; the host's bars carry that
// start as their Date (yyyymmdd) and Time (hhmmss), open, high, low, close
// and volume.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_TICK_CSV_H_
#define WMA_TOOLS_WMA_RUN_INPUT_TICK_CSV_H_

#include <cstdint>
#include <string>
#include <vector>

#include "host/qv_base_data.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/input/tick_bars.h"

// Reads the trades of input into bars of interval nanoseconds, in one
// vector (Bars) or, with options.JoinBars off, in pieces (BarPieces);
// messages name the input by its Name(). Of options it takes BlockSize,
// Separator, JoinBars and Progress. REQUIRES: interval >= 1.
// Throws CInputError as ReadPriceCsv does for the text, the header and a
// row's fields; for a header without Price or Close, or without a column of
// times; and at the first row whose time is of none of those forms, whose
// price or size is not a finite number, or whose trade is late for its bar:
// "NAME:LINE:COL: the row's time T is before the last bar's, T0" (T in
// UTC to its last digit, T0 as the bar is dated).
CPriceTable ReadTickCsv(CByteSource& input, std::int64_t interval, const CReadOptions& options = {});

// A tick file's header and its rows read as trades, for ReadTickCsv and for
// a reader that takes one row at a time (a followed feed), so that both
// read and refuse a row alike and say so in the same words. A value type.
class CTickFields {
 public:
  // Maps header, the first record that is not blank, of the input called
  // name. Throws CInputError as ReadTickCsv does for a header; blank: the
  // input holds nothing but header; nothingAfterMark: nothing but a
  // byte-order mark.
  CTickFields(const std::vector<CField>& header, const std::string& name, bool blank, bool nothingAfterMark);

  // The trade of a row: its time, then its price and size from left to
  // right, the first faulty one named. Throws CInputError as ReadTickCsv
  // does for a row. scratch: room for a date and time joined.
  CTick Read(const std::vector<CField>& fields, std::string& scratch) const;

  // The error for the trade of fields, at time, when bars refused it (Late
  // or Unplaced): "NAME:LINE:COL: the row's time T is before the last
  // bar's, T0", T0 the forming bar's start as BarDate dates it.
  // REQUIRES: bars refused it.
  CInputError Refused(const std::vector<CField>& fields, std::int64_t time, const CTickBars& bars) const;

  const CColumnMap& Columns() const noexcept { return Map_; }

 private:
  double FiniteNumber(const CField& field, const char* column) const;

  std::string Name_;
  CColumnMap Map_;
  std::size_t Price_ = Absent;
  const char* PriceName_ = "Price";
  std::size_t Size_ = Absent;
  const char* SizeName_ = "Size";
  std::string TimeName_;  // the time's column as messages name it
};

// The host's bar of a bar built from trades: its start as Date and Time,
// its prices and volume.
CBar HostBar(const CTickBar& built);
// The table's date of a bar of interval starting at start: in UTC,
// "yyyy-mm-dd hh:mm:ss", with the fraction digits the interval needs
// (FractionDigitsFor, timestamps.h).
std::string BarDate(std::int64_t start, std::int64_t interval);

#endif  // WMA_TOOLS_WMA_RUN_INPUT_TICK_CSV_H_
