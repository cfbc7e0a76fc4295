// The rows of a followed price file, one at a time, each read into its bar
// and, when the file has a date column, its time: the rows of a feed are
// updates of bars, and their times say which bar each updates. The header
// and the rows are read as a price file's (input/price_csv.h); a row's
// time as input/row_times.h reads it, so a date alone is its midnight and
// a date with no time in it (empty, "Jan 2 2024") makes the row bad.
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

struct CFeedRow {
  CBar Bar;
  std::string Date;                  // the bar's date text, as the table shows it
  std::optional<std::int64_t> Time;  // none without a date column
};

class CFeedRows {
 public:
  enum class CNext {
    Row,  // row holds the next row
    Bad,  // the next row is refused: refusal says why, as batch says it
    End,  // the input ended (or its reads were stopped)
  };

  // Reads records of input in blocks of blockSize bytes, fields between
  // separator. Throws std::invalid_argument as CRecordReader does.
  CFeedRows(CByteSource& input, std::size_t blockSize, char separator);

  // Reads up to the header (the first record that is not blank). Throws
  // CInputError as a price file's header is refused: an input that ends
  // before it, a faulty name, no Close column.
  void ReadHeader();

  // The next row that is not blank; for Bad, refusal holds the message. Throws CInputError for what the
  // records refuse (a quoted field open at the end, a line past 64 MiB),
  // which ends the feed. REQUIRES: ReadHeader returned.
  CNext Next(CFeedRow& row, std::string& refusal);

  bool HasTimes() const noexcept { return Columns_.Has(DateColumn); }
  // The error for the row just read, when its time is before last, the
  // last bar's: "NAME:LINE:COL: the row's time T is before the last bar's,
  // T0". REQUIRES: HasTimes(), Next returned Row.
  CInputError OutOfOrder(std::int64_t time, std::int64_t last) const;
  // Where the next record starts, and the bytes up to the end of the last.
  std::uint64_t NextLine() const noexcept { return Records_.NextLine(); }
  std::uint64_t Position() const noexcept { return Records_.Position(); }
  const std::string& Name() const noexcept { return Name_; }
  const CColumnMap& Columns() const noexcept { return Columns_; }

 private:
  CRecordReader Records_;
  const std::string Name_;
  CColumnMap Columns_;
  std::string TimeName_;  // the time's columns as messages name them
  std::vector<CField> Fields_;
  std::string Scratch_;
};

#endif  // WMA_TOOLS_WMA_RUN_FOLLOW_FEED_ROWS_H_
