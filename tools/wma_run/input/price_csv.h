// Reading price bars from CSV text.
//
// The text has a header line (the first that is not blank) naming its
// columns; names are trimmed of spaces and tabs and matched without regard
// to ASCII case. Close is required; Date (or Timestamp, or Time alone),
// Open, High, Low and Volume are used when present, other columns are
// ignored; a Time beside Date or Timestamp is the time of day. Fields are
// separated by commas, or by the separator the options name, and may be
// quoted ("a ""b"", c"); CRLF line ends, a
// UTF-8 byte-order mark and blank lines (one field, empty or spaces and
// tabs, quoted or not) are accepted.
//
// Fields are trimmed of spaces and tabs. Numbers are read in the C form
// whatever the locale: an optional sign ("+" once, never before another
// sign), decimal digits with an optional point and exponent ("1.", ".5"),
// or inf, infinity, nan and nan(chars), in any case; nothing else. A date
// text that starts yyyy-mm-dd or yyyymmdd gives the bar's Date yyyymmdd,
// a Time of exactly hh:mm, hh:mm:ss, hhmm or hhmmss its Time hhmmss; else
// 0. A bar's date text is "DATE TIME", or the one of them that is not empty.
//
// Errors name the first fault: in the header, the first faulty name from
// the left (a byte-order mark inside it, Date beside Timestamp, a name
// given twice); in a row, a wrong number of fields (where the row ends for
// too few, at the first extra field for too many), then the leftmost field
// that is no number.
//
// The text is read in one pass, a block at a time: reading costs the bars
// and their dates, never a copy of the text. A large input may be read on
// several threads instead, in ranges (range_reader.h), with the same bars,
// dates and errors: a file at its offsets, a pipe through a window of
// blocks read ahead (pipe_window.h), whose bars are joined at the end.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_PRICE_CSV_H_
#define WMA_TOOLS_WMA_RUN_INPUT_PRICE_CSV_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_base_data.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/progress.h"
#include "tools/wma_run/input/bar_store.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/date_texts.h"

struct CPriceTable {
  std::vector<CBar> Bars;
  // Instead of Bars, when read with JoinBars off: the bars in the pieces
  // they were read into.
  CBarPieces BarPieces;
  // The date text of every bar, as the file spells it; empty texts when the
  // file has no date column.
  CDateTexts Dates;
  bool HasDates = false;
};

struct CReadOptions {
  // How many bytes the reader takes from its source at a time.
  std::size_t BlockSize = 1 << 20;
  // The byte between fields, on every path. REQUIRES:
  // CanSeparateFields(Separator) (csv_records.h); the reader throws
  // std::invalid_argument for any other.
  char Separator = DefaultSeparator;
  // Plain rows (unquoted, on one line, numbers with nothing around them)
  // go through a fast path of their own. Off, every row goes through the
  // general reader, which gives the same bars and the same errors: the
  // tests and the CSV fuzzer read every input both ways and compare.
  bool PlainRowFastPath = true;
  // Off: the bars are left in pieces (BarPieces), never in one vector, for
  // a run that hands them to the host one at a time and frees each piece
  // once the host holds its bars.
  bool JoinBars = true;
  CProgress* Progress = nullptr;  // hears how far the reading has come, when not null
  // Threads that read the rows of an input that can be read at an offset
  // (CByteSource::CanReadAt) and holds at least RangeReadingFrom bytes of
  // rows, or of a pipe of more than RangeReadingFrom bytes in all; 1, or
  // any other input, is one pass on the calling thread.
  unsigned Threads = 1;
  // Bytes of each range the rows are cut into for those threads, and of
  // each block of a pipe; 0 chooses by the input's size (ChooseRangeBytes;
  // a pipe's blocks are of a size of their own). Any other number cuts
  // every input of rows that can be read at an offset, and every pipe,
  // whatever its size.
  std::uint64_t RangeBytes = 0;
};

// The bytes of rows below which an input is read on one thread whatever
// the threads asked for: there, starting threads costs more than they
// save.
inline constexpr std::uint64_t RangeReadingFrom = std::uint64_t{1} << 20;

// Reads the bars of input; error messages name the input by its Name().
// When the input's size is known, the bars are reserved from an estimate
// made on the first rows.
// Throws CInputError when the text is empty, has no header or no Close
// column, when a row has too few or too many fields, when a used field is
// not a number, when a quote is left open, or when the input cannot be read;
// std::invalid_argument for a separator that cannot separate fields.
CPriceTable ReadPriceCsv(CByteSource& input, const CReadOptions& options = {});

// The same for text in memory, called name.
CPriceTable ReadPriceCsv(std::string_view text, const std::string& name);

#endif  // WMA_TOOLS_WMA_RUN_INPUT_PRICE_CSV_H_
