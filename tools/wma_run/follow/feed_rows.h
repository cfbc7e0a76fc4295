// The rows of a followed price file, one at a time, each read into its bar
// and, when the file has a date column, its time: the rows of a feed are
// updates of bars, and their times say which bar each updates. The header
// and the rows are read as a price file's (input/price_csv.h); a row's
// time as input/row_times.h reads it, so a date alone is its midnight and
// a date with no time in it (empty, "Jan 2 2024") makes the row bad.
//
// With a bar interval the rows are trades (input/tick_csv.h), read into
// the bars they build (input/tick_bars.h): each row is the bar its trade
// opened or updated, timed by the bar's start, and a trade late for its
// bar is refused as the batch reader refuses it.
//
// Reads its input on the calling thread, which waits in the input's Read
// for a row's line end; not thread-safe. The input must outlive it.
#ifndef WMA_TOOLS_WMA_RUN_FOLLOW_FEED_ROWS_H_
#define WMA_TOOLS_WMA_RUN_FOLLOW_FEED_ROWS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/qv_base_data.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/tick_bars.h"
#include "tools/wma_run/input/tick_csv.h"

struct CFeedRow {
  CBar Bar;
  std::string Date;                  // the bar's date text, as the table shows it
  std::optional<std::int64_t> Time;  // none without a date column; a trade's bar's start
};

class CFeedRows {
 public:
  enum class CNext {
    Row,   // row holds the next row
    Bad,   // the next row is refused: refusal says why, as batch says it
    Late,  // the next row's trade is late for the forming bar: refusal says so, as batch says it
    End,   // the input ended (or its reads were stopped)
  };

  // Reads records of input in blocks of blockSize bytes, fields between
  // separator; the rows are trades for bars of barInterval nanoseconds
  // when it is given. Throws std::invalid_argument as CRecordReader does.
  // REQUIRES: barInterval, when given, >= 1.
  CFeedRows(CByteSource& input, std::size_t blockSize, char separator, std::optional<std::int64_t> barInterval);

  // Reads up to the header (the first record that is not blank). Throws
  // CInputError as a price file's header is refused (a tick file's, with
  // a bar interval): an input that ends before it, a faulty name, no Close
  // column.
  void ReadHeader();

  // The next row that is not blank; for Bad, refusal holds the message. Throws CInputError for what the
  // records refuse (a quoted field open at the end, a line past 64 MiB),
  // which ends the feed. REQUIRES: ReadHeader returned.
  CNext Next(CFeedRow& row, std::string& refusal);

  bool HasTimes() const noexcept { return Columns().Has(DateColumn); }
  // The error for the row just read, when its time is before last, the
  // last bar's: "NAME:LINE:COL: the row's time T is before the last bar's,
  // T0". REQUIRES: HasTimes(), Next returned Row.
  CInputError OutOfOrder(std::int64_t time, std::int64_t last) const;
  // Where the next record starts, and the bytes up to the end of the last.
  std::uint64_t NextLine() const noexcept { return Records_.NextLine(); }
  std::uint64_t Position() const noexcept { return Records_.Position(); }
  const std::string& Name() const noexcept { return Name_; }
  const CColumnMap& Columns() const noexcept { return Trades_ ? Trades_->Columns() : Columns_; }

 private:
  CNext NextTrade(CFeedRow& row, std::string& refusal);

  CRecordReader Records_;
  const std::string Name_;
  std::optional<CTickBars> Bars_;      // with a bar interval
  std::optional<CTickFields> Trades_;  // with a bar interval, once the header is read
  CColumnMap Columns_;
  std::string TimeName_;  // the time's columns as messages name them
  std::vector<CField> Fields_;
  std::string Scratch_;
};

#endif  // WMA_TOOLS_WMA_RUN_FOLLOW_FEED_ROWS_H_
