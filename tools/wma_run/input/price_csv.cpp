#include "tools/wma_run/input/price_csv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/bar_room.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/range_reader.h"
#include "tools/wma_run/input/row_reader.h"

namespace {

class CTableReader {
 public:
  CTableReader(CByteSource& input, const CReadOptions& options)
      : Input_(input), Options_(options), Records_(input, options.BlockSize, options.Separator) {}

  CPriceTable Read() {
    ReadHeader();
    CPriceTable table;
    table.HasDates = Columns_.Has(DateColumn);
    if (!InRanges()) {
      ReadInOnePass(Records_, 0, table);
    } else {
      const std::uint64_t rowsAt = Records_.Position();
      const std::size_t firstLine = Records_.NextLine();
      try {
        ReadInRanges(rowsAt, firstLine, table);
      } catch (const std::bad_alloc&) {
        // The ranges' bars and one vector for them all did not fit beside
        // each other: what they held is freed, and one pass reads the rows
        // again, its bars growing in place.
        table = CPriceTable();
        table.HasDates = Columns_.Has(DateColumn);
        COffsetSource rows(Input_, rowsAt);
        CRecordReader records(rows, Options_.BlockSize, Options_.Separator, firstLine);
        ReadInOnePass(records, rowsAt, table);
      }
    }
    if (table.Dates.empty()) {
      throw CInputError(Where(Columns_.HeaderLine, 1) + "the file has a header but no bars" + Columns_.Hint);
    }
    return table;
  }

 private:
  std::string Where(std::size_t line, std::size_t column) const { return PlaceInInput(Input_.Name(), line, column); }

  // Whether the rows are read on several threads: an input that can be read
  // at an offset, with rows enough, and too few bytes to hold more bars
  // than a data object does (a bar takes two bytes at least), so that each
  // range may count its own.
  bool InRanges() const {
    const std::uint64_t size = Input_.SizeHint();
    const std::uint64_t at = Records_.Position();
    if (Options_.Threads < 2 || !Input_.CanReadAt() || size <= at || size / 2 >= MaxBars) return false;
    return Options_.RangeBytes != 0 || size - at >= RangeReadingFrom;
  }

  // Reads the rows, which start at byte rowsAt on line firstLine, in ranges.
  void ReadInRanges(std::uint64_t rowsAt, std::size_t firstLine, CPriceTable& table) {
    CRangePlan plan;
    plan.RowsAt = rowsAt;
    plan.End = Input_.SizeHint();
    plan.FirstLine = firstLine;
    plan.RangeBytes =
        Options_.RangeBytes != 0 ? Options_.RangeBytes : ChooseRangeBytes(plan.End - plan.RowsAt, Options_.Threads);
    plan.Threads = Options_.Threads;
    plan.BlockSize = Options_.BlockSize;
    plan.Separator = Options_.Separator;
    plan.PlainRowFastPath = Options_.PlainRowFastPath;
    plan.Progress = Options_.Progress;
    plan.JoinBars = Options_.JoinBars;
    CRowsRead rows = ReadRowsInRanges(Input_, Columns_, plan);
    table.Dates = std::move(rows.Dates);
    if (Options_.JoinBars) {
      table.Bars = JoinBars(std::move(rows.Bars));
    } else {
      table.BarPieces = std::move(rows.Bars);
    }
  }

  // Reads the rows of records, whose first byte is at offset in the input,
  // on the calling thread.
  void ReadInOnePass(CRecordReader& records, std::uint64_t offset, CPriceTable& table) {
    CBarRoom room(Input_.SizeHint(), offset + records.Position(), Columns_.Columns, Options_.JoinBars);
    CRowReader rows(Columns_, Input_.Name(), Options_.PlainRowFastPath);
    CBarStore bars;
    for (;;) {
      const std::size_t count = bars.size();
      if (room.Due(count)) room.Make(offset + records.Position(), bars, table.Dates);
      if (count % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", count, offset + records.Position(), Input_.SizeHint());
      }
      if (!rows.ReadRecord(records, bars, table.Dates)) break;
    }
    if (Options_.JoinBars) {
      table.Bars = bars.Take();
    } else {
      table.BarPieces = bars.TakePieces();
    }
  }

  void ReadHeader() {
    while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
    }
    Columns_ = MapColumns(Fields_, Input_.Name());
    if (!Columns_.Has(CloseColumn)) {
      // No record but blank ones (a quoted blank field is one), or bytes
      // that are all blank when the header is lone CRs and spaces.
      throw NoCloseColumn(Fields_, Columns_, Input_.Name(), Fields_.empty() || Records_.InputIsBlank());
    }
  }

  CByteSource& Input_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CColumnMap Columns_;
  std::vector<CField> Fields_;  // the header's
};

}  // namespace

CPriceTable ReadPriceCsv(CByteSource& input, const CReadOptions& options) {
  return CTableReader(input, options).Read();
}

CPriceTable ReadPriceCsv(std::string_view text, const std::string& name) {
  CTextSource input(text, name);
  CReadOptions options;
  options.BlockSize = std::min(text.size() + 1, options.BlockSize);
  return ReadPriceCsv(input, options);
}
