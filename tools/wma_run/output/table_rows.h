// The rows of the result table, formatted one at a time: the one place that
// spells a row, for a table written whole (table_writer.h) and for one
// that grows a row at a time.
//
// The columns are bar, date, close (or, for bars built from trades, bar,
// date, open, high, low, close, volume), then one per plotted line in the
// order the lines were first plotted. Numbers are exact (see
// number_text.h).
//
// As CSV: a header line of the column names, then a line a row, an empty
// cell where nothing was plotted; a date or a line's name that holds a
// comma, a quote, \r or \n is quoted, its quotes doubled.
//
// As JSON lines: no header; a row is one object whose keys are the CSV's
// column names in order. The bar is a number, the date a string, a value
// a number spelled as the CSV spells it but negative zero as -0.0, and
// "nan", "inf" and "-inf" strings; null stands where the CSV's cell is
// empty (the date too, when its text is empty). In strings, quotes and
// backslashes are escaped, control bytes are \u00XX, and a byte that is
// not part of well-formed UTF-8 is written as U+FFFD.
//
// The lines are those the host had plotted when the CTableRows was made.
// A CTableRows reads the dates and the host it was made with and owns
// nothing; any number of threads may format rows of one at once.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_ROWS_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_ROWS_H_

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tools/wma_run/input/date_texts.h"
#include "tools/wma_run/output/block_writer.h"

enum class CTableFormat { Csv, Jsonl };

// The format named name ("csv", "jsonl", exactly so), into format; false
// for any other name.
bool TableFormatNamed(std::string_view name, CTableFormat& format);
// The names TableFormatNamed takes, for a message: "csv or jsonl".
std::string TableFormatNames();

// The warning, once a run, that bytes of the table at output (as messages
// name it) that are not UTF-8 were written as U+FFFD.
std::string ReplacedBytesWarning(const std::string& output);

class CTableRows {
 public:
  // barFields: the bars' open, high and low before the close and their
  // volume after it, so that bars the run built can be seen.
  // REQUIRES: dates holds one text per bar of host; the host's bars and
  // lines stay as they are while rows are formatted.
  CTableRows(const CDateTexts& dates, const CHostData& host, CTableFormat format, bool barFields = false);
  CTableRows(const CTableRows&) = delete;
  CTableRows& operator=(const CTableRows&) = delete;

  std::size_t Count() const { return Bars_.size(); }
  // The room a block needs for a row whose date is short: a block at least
  // this size formats every row.
  std::size_t RowRoom() const { return NumbersRoom_ + ShortDate; }

  // The header (the CSV's column names; nothing as JSON lines), then rows
  // begin to end, the end excluded. REQUIRES: end <= Count().
  void PutHeader(CBlockWriter& out) const;
  void PutRows(std::size_t begin, std::size_t end, CBlockWriter& out) const;

  // The same, appended to text. REQUIRES: bar < Count().
  void AppendHeader(std::string& text) const;
  void AppendRow(std::size_t bar, std::string& text) const;

  // As AppendHeader and AppendRow, with one more column last, "state",
  // that holds state: for a table streamed while bars form, whose rows say
  // "forming" or "closed". REQUIRES: state is plain ASCII letters.
  void AppendHeaderWithState(std::string& text) const;
  void AppendRowWithState(std::size_t bar, std::string_view state, std::string& text) const;

  // True once a byte that is not UTF-8 was written as U+FFFD, in the
  // header or in any row formatted so far.
  bool ReplacedBytes() const { return Replaced_.load(std::memory_order_relaxed); }

 private:
  // Dates up to this long are copied into a row's room with its numbers.
  static constexpr std::size_t ShortDate = 32;

  template <class Out>
  void PutCsvRow(std::size_t bar, Out& out) const;
  template <class Out>
  void PutJsonRow(std::size_t bar, Out& out) const;
  template <class Out>
  void PutJsonString(std::string_view text, Out& out) const;
  template <class Out>
  void PutHeaderTo(Out& out) const;
  template <class Out>
  void PutRowsTo(std::size_t begin, std::size_t end, Out& out) const;

  const CDateTexts& Dates_;
  const std::vector<CBar>& Bars_;
  const std::vector<CHostPlot>& Plots_;
  // The lines the host had plotted when the rows were made: the table's
  // columns, which a line plotted later does not join.
  const std::size_t Lines_;
  const CTableFormat Format_;
  const bool BarFields_;
  // As JSON lines, each line's key with its separators (,"NAME":), made once.
  std::vector<std::string> Keys_;
  std::size_t NumbersRoom_ = 0;  // a row but its date: numbers, separators and keys
  mutable std::atomic<bool> Replaced_{false};
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_ROWS_H_
