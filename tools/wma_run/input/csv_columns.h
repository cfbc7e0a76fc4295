// The header of a price file: which of its fields holds each column the
// reader uses, and the errors a header can hold. Names are trimmed and
// matched without regard to ASCII case; Close is required, Date (or
// Timestamp, or Time alone), Open, High, Low and Volume are used when
// present, other names are ignored; a Time beside Date or Timestamp is the
// time of day. Pure functions of the header's fields; any thread.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_CSV_COLUMNS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_CSV_COLUMNS_H_

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "host/qv_base_data.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/input/csv_records.h"

enum CColumn { DateColumn, OpenColumn, HighColumn, LowColumn, CloseColumn, VolumeColumn, TimeColumn, ColumnCount };

// The field of a column the header does not name.
inline constexpr std::size_t Absent = std::numeric_limits<std::size_t>::max();

// Where a header puts each column: a value that owns all it holds.
struct CColumnMap {
  bool Has(CColumn column) const noexcept { return At[column] != Absent; }

  // The field of each column, or Absent. The bars' date is at DateColumn,
  // a Time alone included; TimeColumn is set only for a time of day.
  std::array<std::size_t, ColumnCount> At;
  std::size_t Columns = 0;  // fields in the header, and so in every row
  // Where each field's number goes in a bar; null for fields that hold none.
  std::vector<double CBar::*> Numbers;
  // The column name of each field that holds a number; null for the rest.
  std::vector<const char*> NumberNames;
  std::uint64_t HeaderLine = 1;  // where the header starts
  // What a file with this header may really be when it gives no bars (the
  // lines end in lone CRs, the text is UTF-16), for the end of a message;
  // empty when nothing is suspected.
  std::string Hint;
};

// The columns of header, the fields of the first record that is not blank
// (none for an input without one); messages name the input name, and call
// it "standard input" when it is StandardInputName, else "the file".
// Throws CInputError ("NAME:LINE:COL: ...") at the first faulty name from
// the left: one holding a byte-order mark ("as if the file started with
// two" when the mark opens line 1, which the reader skips one mark at the
// start of; else "which belongs only at the start of the file"), Date
// beside Timestamp, a name given twice. A header without Close is no error
// here (see NoCloseColumn).
CColumnMap MapColumns(const std::vector<CField>& header, const std::string& name);

// The field of header named name (compared as every name is), or Absent;
// messages name the input name. For a column the map does not know, as a
// tick file's Price and Size. Throws CInputError when two fields hold it.
std::size_t FindColumn(const std::vector<CField>& header, std::string_view name, const std::string& inputName);

// The error for a header without the column wanted ("Close"; for trades
// "Price or Close"). When inputIsBlank (no record but blank ones), at 1:1:
// "the file is empty" when inputIsEmpty (no byte after the order mark),
// else "the file holds only blank lines"; "standard input ..." for
// standard input. Otherwise that the first line holds numbers, or that the
// header has no such column, with the map's hint.
CInputError NoCloseColumn(const std::vector<CField>& header, const CColumnMap& columns, const std::string& name,
                          bool inputIsBlank, bool inputIsEmpty, const char* wanted = "Close");

// The error for a header that no row follows, at the header.
CInputError NoBars(const CColumnMap& columns, const std::string& name);

#endif  // WMA_TOOLS_WMA_RUN_INPUT_CSV_COLUMNS_H_
