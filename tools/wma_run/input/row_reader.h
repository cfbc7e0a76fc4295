// Reading the rows after a price file's header into bars and their dates,
// one record at a time: the plain-row fast path first, the general reader
// for every other record. One reader reads the whole input, or several
// read parts of it side by side (range_reader.h), each with a reader of
// its own over the one column map.
//
// A reader holds its scratch fields; not thread-safe. The column map
// belongs to the caller and must outlive it.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_ROW_READER_H_
#define WMA_TOOLS_WMA_RUN_INPUT_ROW_READER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/qv_base_data.h"
#include "tools/wma_run/input/bar_store.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/date_texts.h"

// The most bars a data object holds.
inline constexpr std::size_t MaxBars = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
// The most bars one vector of bars can hold in this build: fewer than
// MaxBars where a vector spans at most half the address space (38,347,922
// on 32-bit x86).
inline constexpr std::size_t MaxBarsInAVector =
    std::min<std::size_t>(MaxBars, static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(CBar));

// True when fields, a record's, make a blank line: one field, empty or only
// spaces and tabs, quoted or not.
bool IsBlankRecord(const std::vector<CField>& fields);

// What every reader of rows refuses, in the same words. Each throws
// CInputError ("NAME:LINE:COL: ...") naming the input name:
// for fields, a row's, that are not columns many;
void RequireFieldCount(const std::vector<CField>& fields, std::size_t columns, const std::string& name);
// for a bar past the held bars that a data object or a vector holds
// (COutOfMemory for the latter), the bar's row starting on line;
void RequireRoomForBar(std::size_t held, std::uint64_t line, const std::string& name);
// and for field, of the column named column, when it holds no number.
double FieldNumber(const CField& field, const char* column, const std::string& name);

// The bar of a row's fields (a record laid out as columns says, not
// blank) into bar, and its date text into text, as a CRowReader reads it:
// for a reader that takes one row at a time. scratch: room for a date and
// a time joined, kept from row to row. Throws CInputError as ReadRecord
// does for a row's fields.
void ReadRowFields(const CColumnMap& columns, const std::vector<CField>& fields, const std::string& name, CBar& bar,
                   std::string& text, std::string& scratch);

class CRowReader {
 public:
  // Rows laid out as columns says, in the input called name. fastPath: plain
  // rows go through ReadPlainRow (plain_rows.h); off, every row goes
  // through the general reader, which gives the same bars and errors.
  CRowReader(const CColumnMap& columns, std::string name, bool fastPath)
      : Columns_(columns), Name_(std::move(name)), FastPath_(fastPath) {}

  // Reads the next record of records: a row adds its bar to bars and its
  // date text to dates; a blank record adds nothing. False, nothing read,
  // at the end of the input.
  // Throws CInputError ("NAME:LINE:COL: ...") for a row with too few or too
  // many fields, a used field that is no number, a bar past MaxBars, and
  // what records throws; COutOfMemory for a bar past MaxBarsInAVector.
  bool ReadRecord(CRecordReader& records, CBarStore& bars, CDateTexts& dates);

  // The bars of the input before those this reader reads, which the
  // limits above count too.
  void CountFrom(std::size_t barsBefore) noexcept { Before_ = barsBefore; }

 private:
  void ReadRow(std::uint64_t line, CBarStore& bars, CDateTexts& dates);
  void AddBar(CBar& bar, std::string_view date, std::string_view time, CBarStore& bars, CDateTexts& dates);

  const CColumnMap& Columns_;
  const std::string Name_;
  const bool FastPath_;
  std::size_t Before_ = 0;
  std::vector<CField> Fields_;
  std::string Stamp_;  // a bar's date and time, joined
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_ROW_READER_H_
