#include "tools/wma_run/input/tick_csv.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/bar_store.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/field_text.h"
#include "tools/wma_run/input/row_reader.h"
#include "tools/wma_run/input/row_times.h"
#include "tools/wma_run/input/tick_bars.h"
#include "tools/wma_run/input/timestamps.h"

namespace {

// Where a tick file's header puts what a trade needs.
struct CTickColumns {
  CColumnMap Map;
  std::size_t Price = Absent;
  const char* PriceName = "Price";
  std::size_t Size = Absent;
  const char* SizeName = "Size";
  std::string TimeName;  // the time's column as messages name it
};

class CTickReader {
 public:
  CTickReader(CByteSource& input, std::int64_t interval, const CReadOptions& options)
      : Input_(input),
        Name_(input.Name()),
        Options_(options),
        Records_(input, options.BlockSize, options.Separator),
        Bars_(interval),
        DateDigits_(FractionDigitsFor(interval)) {}

  CPriceTable Read() {
    ReadHeader();
    CPriceTable table;
    table.HasDates = true;
    CBarStore bars;
    std::uint64_t ticks = 0;
    while (Records_.Next(Fields_)) {
      if (IsBlankRecord(Fields_)) continue;
      if (++ticks % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", bars.size(), Records_.Position(), Input_.SizeHint());
      }
      const CTick tick = ReadTick();
      switch (Bars_.Add(tick)) {
        case CTickEffect::Opened:
        case CTickEffect::Updated:
          break;
        case CTickEffect::Closed:
          AddBar(Bars_.Closed(), bars, table.Dates);
          break;
        case CTickEffect::Late:
          throw TimeBeforeLastBarError(Columns_.Map, Fields_, Name_, tick.Time,
                                       TimeText(Bars_.Forming()->Start, DateDigits_));
        case CTickEffect::Unplaced:
          throw CInputError(TimePlace() + "the row's time " + TimeText(tick.Time, FractionDigitsFor(tick.Time)) +
                            " falls in a bar that would start before the earliest time held, " +
                            TimeText(std::numeric_limits<std::int64_t>::min(), 9));
      }
    }
    if (!Bars_.Forming()) throw NoBars(Columns_.Map, Name_);
    AddBar(*Bars_.Forming(), bars, table.Dates);
    if (Options_.JoinBars) {
      table.Bars = bars.Take();
    } else {
      table.BarPieces = bars.TakePieces();
    }
    return table;
  }

 private:
  void ReadHeader() {
    while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
    }
    CTickColumns& columns = Columns_;
    columns.Map = MapColumns(Fields_, Name_);
    columns.Price = FindColumn(Fields_, "Price", Name_);
    if (columns.Price == Absent) {
      columns.Price = columns.Map.At[CloseColumn];
      columns.PriceName = "Close";
    }
    if (columns.Price == Absent) {
      throw NoCloseColumn(Fields_, columns.Map, Name_, Fields_.empty() || Records_.InputIsBlank(),
                          Records_.NothingAfterMark(), "Price or Close");
    }
    columns.Size = FindColumn(Fields_, "Size", Name_);
    if (columns.Size == Absent) {
      columns.Size = columns.Map.At[VolumeColumn];
      columns.SizeName = "Volume";
    }
    if (!columns.Map.Has(DateColumn)) {
      throw CInputError(PlaceInInput(Name_, columns.Map.HeaderLine, 1) +
                        "the header has no Date, Timestamp or Time column, which trades take their times from");
    }
    columns.TimeName = TimeColumnsName(columns.Map, Fields_);
  }

  // The place of the row's time, where its date starts.
  std::string TimePlace() const { return ::TimePlace(Columns_.Map, Fields_, Name_); }

  // The trade of the row just read: its time, then its price and size from
  // left to right, the first faulty one named.
  CTick ReadTick() {
    RequireFieldCount(Fields_, Columns_.Map.Columns, Name_);
    CTick tick;
    tick.Time = RowTime(Columns_.Map, Fields_, Columns_.TimeName, Name_, Stamp_);
    for (std::size_t i = 0; i < Columns_.Map.Columns; ++i) {
      if (i == Columns_.Price) tick.Price = FiniteNumber(Fields_[i], Columns_.PriceName);
      if (i == Columns_.Size) tick.Size = FiniteNumber(Fields_[i], Columns_.SizeName);
    }
    return tick;
  }

  double FiniteNumber(const CField& field, const char* column) const {
    const double value = FieldNumber(field, column, Name_);
    if (!std::isfinite(value)) {
      throw CInputError(PlaceInInput(Name_, field.Line, field.Column) + column + " is not finite: \"" +
                        Printable(field.Text) + "\"");
    }
    return value;
  }

  void AddBar(const CTickBar& built, CBarStore& bars, CDateTexts& dates) {
    RequireRoomForBar(bars.size(), Records_.RecordLine(), Name_);
    const CDateTimeNumbers numbers = DateTimeNumbers(built.Start);
    CBar bar;
    bar.Date = numbers.Date;
    bar.Time = numbers.Time;
    bar.Open = built.Open;
    bar.High = built.High;
    bar.Low = built.Low;
    bar.Close = built.Close;
    bar.Volume = built.Volume;
    bars.Add(bar);
    dates.Append(TimeText(built.Start, DateDigits_));
  }

  CByteSource& Input_;
  const std::string Name_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CTickBars Bars_;
  const int DateDigits_;  // of the bars' dates
  CTickColumns Columns_;
  std::vector<CField> Fields_;
  std::string Stamp_;  // a date and a time, joined
};

}  // namespace

CPriceTable ReadTickCsv(CByteSource& input, std::int64_t interval, const CReadOptions& options) {
  return CTickReader(input, interval, options).Read();
}
