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

#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/price_csv.h"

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

#endif  // WMA_TOOLS_WMA_RUN_INPUT_TICK_CSV_H_
