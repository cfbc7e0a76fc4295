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
#include "tools/wma_run/input/pipe_window.h"
#include "tools/wma_run/input/range_reader.h"
#include "tools/wma_run/input/row_reader.h"
#include "tools/wma_run/system/files.h"

namespace {

// Bytes of each block a pipe is read in, and of each range of its rows:
// large enough that a range's start costs little beside its rows, small
// enough that the blocks the threads hold stay small beside the bars.
constexpr std::size_t PipeBlockBytes = std::size_t{1} << 18;
// Ranges past the last one kept that each thread may read in a pipe.
constexpr std::size_t PipeRangesAheadPerThread = 2;

class CTableReader {
 public:
  // pipe: input is that pipe, read in ranges of its blocks.
  CTableReader(CByteSource& input, const CReadOptions& options, CPipeWindow* pipe = nullptr)
      : Input_(input), Options_(options), Records_(input, options.BlockSize, options.Separator), Pipe_(pipe) {}

  CPriceTable Read() {
    ReadHeader();
    CPriceTable table;
    table.HasDates = Columns_.Has(DateColumn);
    if (!InRanges()) {
      // A pipe's bytes from here on are read once, not held.
      if (Pipe_ != nullptr) Pipe_->StopFeeder();
      ReadInOnePass(Records_, 0, table);
    } else {
      const std::uint64_t rowsAt = Records_.Position();
      const std::uint64_t firstLine = Records_.NextLine();
      try {
        ReadInRanges(rowsAt, firstLine, table);
      } catch (const std::bad_alloc&) {
        if (Pipe_ != nullptr) throw;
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
      throw NoBars(Columns_, Input_.Name());
    }
    return table;
  }

 private:
  // Whether the rows are read on several threads: an input that can be read
  // at an offset, with rows enough. A pipe is read in ranges when its
  // feeder starts.
  bool InRanges() const {
    if (Pipe_ != nullptr) return Options_.Threads >= 2 && Pipe_->StartFeeder();
    const std::uint64_t size = Input_.SizeHint();
    const std::uint64_t at = Records_.Position();
    if (Options_.Threads < 2 || !Input_.CanReadAt() || size <= at) return false;
    return Options_.RangeBytes != 0 || size - at >= RangeReadingFrom;
  }

  // Reads the rows, which start at byte rowsAt on line firstLine, in ranges.
  void ReadInRanges(std::uint64_t rowsAt, std::uint64_t firstLine, CPriceTable& table) {
    CRangePlan plan;
    plan.RowsAt = rowsAt;
    plan.End = Pipe_ != nullptr ? 0 : Input_.SizeHint();
    plan.FirstLine = firstLine;
    if (Pipe_ != nullptr) {
      // The window's blocks, of the size the options ask for, are the ranges.
      plan.RangeBytes = Pipe_->BlockBytes();
      plan.RangesAhead = Options_.Threads * PipeRangesAheadPerThread;
    } else {
      plan.RangeBytes =
          Options_.RangeBytes != 0 ? Options_.RangeBytes : ChooseRangeBytes(plan.End - plan.RowsAt, Options_.Threads);
    }
    plan.Threads = Options_.Threads;
    plan.BlockSize = Options_.BlockSize;
    plan.Separator = Options_.Separator;
    plan.PlainRowFastPath = Options_.PlainRowFastPath;
    plan.Progress = Options_.Progress;
    // A pipe's size is not known: its bars are joined once all are read.
    plan.JoinBars = Options_.JoinBars && Pipe_ == nullptr;
    CRowsRead rows = ReadRowsInRanges(Input_, Columns_, plan);
    table.Dates = std::move(rows.Dates);
    if (rows.RestUnread) {
      // Out of memory in a pipe, whose bytes before are gone: one pass
      // reads on from where the ranges end, through the blocks held and
      // then the pipe itself.
      Pipe_->StopFeeder();
      COffsetSource rest(Input_, rows.RestAt);
      CRecordReader records(rest, Options_.BlockSize, Options_.Separator, rows.RestLine);
      ReadInOnePass(records, rows.RestAt, table, std::move(rows.Bars));
    } else if (Options_.JoinBars) {
      // The pipe's blocks go before the bars take their one vector.
      if (Pipe_ != nullptr) Pipe_->StopFeeder();
      table.Bars = JoinBars(std::move(rows.Bars));
    } else {
      table.BarPieces = std::move(rows.Bars);
    }
  }

  // Reads the rows of records, whose first byte is at offset in the input,
  // on the calling thread, after the bars before (whose dates table holds).
  void ReadInOnePass(CRecordReader& records, std::uint64_t offset, CPriceTable& table, CBarPieces before = {}) {
    CBarRoom room(Input_.SizeHint(), offset + records.Position(), Columns_.Columns, Options_.JoinBars);
    CRowReader rows(Columns_, Input_.Name(), Options_.PlainRowFastPath);
    rows.CountFrom(CountBars(before));
    CBarStore bars;
    for (;;) {
      const std::size_t count = bars.size();
      if (room.Due(count)) room.Make(offset + records.Position(), bars, table.Dates);
      if (count % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", count, offset + records.Position(), Input_.SizeHint());
      }
      if (!rows.ReadRecord(records, bars, table.Dates)) break;
    }
    if (!before.empty()) {
      for (std::vector<CBar>& piece : bars.TakePieces()) before.push_back(std::move(piece));
      if (Options_.JoinBars) {
        table.Bars = JoinBars(std::move(before));
      } else {
        table.BarPieces = std::move(before);
      }
    } else if (Options_.JoinBars) {
      table.Bars = bars.Take();
    } else {
      table.BarPieces = bars.TakePieces();
    }
  }

  void ReadHeader() {
    while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
      // No read goes back to the blank lines before the header: a pipe's
      // window lets them go, so that a pipe of blank lines costs no more
      // than a block however long it runs.
      Input_.Release(Records_.Position());
    }
    Columns_ = MapColumns(Fields_, Input_.Name());
    if (!Columns_.Has(CloseColumn)) {
      // No record but blank ones (a quoted blank field is one), or bytes
      // that are all blank when the header is lone CRs and spaces; the rest
      // of a pipe is then read once, not held.
      if (Pipe_ != nullptr) Pipe_->StopFeeder();
      throw NoCloseColumn(Fields_, Columns_, Input_.Name(), Fields_.empty() || Records_.InputIsBlank(),
                          Records_.NothingAfterMark());
    }
  }

  CByteSource& Input_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CPipeWindow* const Pipe_;
  CColumnMap Columns_;
  std::vector<CField> Fields_;  // the header's
};

}  // namespace

CPriceTable ReadPriceCsv(CByteSource& input, const CReadOptions& options) {
  // A pipe's bytes cannot be read again should the threads' memory prove
  // too much for the address space left: under a limit, one pass reads it.
  if (options.Threads < 2 || input.CanReadAt() || AddressSpaceIsLimited()) return CTableReader(input, options).Read();
  // A pipe: read ahead in blocks, which are its ranges, once it proves
  // large; else in one pass over what was read and the rest.
  const std::size_t block = options.RangeBytes != 0 ? static_cast<std::size_t>(options.RangeBytes) : PipeBlockBytes;
  const std::size_t ahead = options.Threads * PipeRangesAheadPerThread;
  // The blocks of the ranges the workers may read, of the one being
  // checked, and of the byte before it.
  CPipeWindow window(input, block, ahead + 3);
  CReadOptions reading = options;
  if (options.RangeBytes == 0 && window.OnePassWithin(RangeReadingFrom)) reading.Threads = 1;
  return CTableReader(window, reading, &window).Read();
}

CPriceTable ReadPriceCsv(std::string_view text, const std::string& name) {
  CTextSource input(text, name);
  CReadOptions options;
  options.BlockSize = std::min(text.size() + 1, options.BlockSize);
  return ReadPriceCsv(input, options);
}
