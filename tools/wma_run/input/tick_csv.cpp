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

CTickFields::CTickFields(const std::vector<CField>& header, const std::string& name, bool blank, bool nothingAfterMark)
    : Name_(name), Map_(MapColumns(header, name)) {
  Price_ = FindColumn(header, "Price", Name_);
  if (Price_ == Absent) {
    Price_ = Map_.At[CloseColumn];
    PriceName_ = "Close";
  }
  if (Price_ == Absent) throw NoCloseColumn(header, Map_, Name_, blank, nothingAfterMark, "Price or Close");
  Size_ = FindColumn(header, "Size", Name_);
  if (Size_ == Absent) {
    Size_ = Map_.At[VolumeColumn];
    SizeName_ = "Volume";
  }
  if (!Map_.Has(DateColumn)) {
    throw CInputError(PlaceInInput(Name_, Map_.HeaderLine, 1) +
                      "the header has no Date, Timestamp or Time column, which trades take their times from");
  }
  TimeName_ = TimeColumnsName(Map_, header);
}

CTick CTickFields::Read(const std::vector<CField>& fields, std::string& scratch) const {
  RequireFieldCount(fields, Map_.Columns, Name_);
  CTick tick;
  tick.Time = RowTime(Map_, fields, TimeName_, Name_, scratch);
  for (std::size_t i = 0; i < Map_.Columns; ++i) {
    if (i == Price_) tick.Price = FiniteNumber(fields[i], PriceName_);
    if (i == Size_) tick.Size = FiniteNumber(fields[i], SizeName_);
  }
  return tick;
}

double CTickFields::FiniteNumber(const CField& field, const char* column) const {
  const double value = FieldNumber(field, column, Name_);
  if (!std::isfinite(value)) {
    throw CInputError(PlaceInInput(Name_, field.Line, field.Column) + column + " is not finite: \"" +
                      Printable(field.Text) + "\"");
  }
  return value;
}

CInputError CTickFields::Refused(const std::vector<CField>& fields, std::int64_t time, const CTickBars& bars) const {
  if (!bars.StartOf(time)) {
    return CInputError(TimePlace(Map_, fields, Name_) + "the row's time " + TimeText(time, FractionDigitsFor(time)) +
                       " falls in a bar that would start before the earliest time held, " +
                       TimeText(std::numeric_limits<std::int64_t>::min(), 9));
  }
  return TimeBeforeLastBarError(Map_, fields, Name_, time, BarDate(bars.Forming()->Start, bars.Interval()));
}

CBar HostBar(const CTickBar& built) {
  const CDateTimeNumbers numbers = DateTimeNumbers(built.Start);
  CBar bar;
  bar.Date = numbers.Date;
  bar.Time = numbers.Time;
  bar.Open = built.Open;
  bar.High = built.High;
  bar.Low = built.Low;
  bar.Close = built.Close;
  bar.Volume = built.Volume;
  return bar;
}

std::string BarDate(std::int64_t start, std::int64_t interval) { return TimeText(start, FractionDigitsFor(interval)); }

namespace {

class CTickReader {
 public:
  CTickReader(CByteSource& input, std::int64_t interval, const CReadOptions& options)
      : Input_(input),
        Name_(input.Name()),
        Options_(options),
        Records_(input, options.BlockSize, options.Separator),
        Bars_(interval) {}

  CPriceTable Read() {
    while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
    }
    const CTickFields columns(Fields_, Name_, Fields_.empty() || Records_.InputIsBlank(), Records_.NothingAfterMark());
    CPriceTable table;
    table.HasDates = true;
    CBarStore bars;
    std::uint64_t ticks = 0;
    while (Records_.Next(Fields_)) {
      if (IsBlankRecord(Fields_)) continue;
      if (++ticks % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", bars.size(), Records_.Position(), Input_.SizeHint());
      }
      const CTick tick = columns.Read(Fields_, Stamp_);
      switch (Bars_.Add(tick)) {
        case CTickEffect::Opened:
        case CTickEffect::Updated:
          break;
        case CTickEffect::Closed:
          AddBar(Bars_.Closed(), bars, table.Dates);
          break;
        case CTickEffect::Late:
        case CTickEffect::Unplaced:
          throw columns.Refused(Fields_, tick.Time, Bars_);
      }
    }
    if (!Bars_.Forming()) throw NoBars(columns.Columns(), Name_);
    AddBar(*Bars_.Forming(), bars, table.Dates);
    if (Options_.JoinBars) {
      table.Bars = bars.Take();
    } else {
      table.BarPieces = bars.TakePieces();
    }
    return table;
  }

 private:
  void AddBar(const CTickBar& built, CBarStore& bars, CDateTexts& dates) {
    RequireRoomForBar(bars.size(), Records_.RecordLine(), Name_);
    bars.Add(HostBar(built));
    dates.Append(BarDate(built.Start, Bars_.Interval()));
  }

  CByteSource& Input_;
  const std::string Name_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CTickBars Bars_;
  std::vector<CField> Fields_;
  std::string Stamp_;  // a date and a time, joined
};

}  // namespace

CPriceTable ReadTickCsv(CByteSource& input, std::int64_t interval, const CReadOptions& options) {
  return CTickReader(input, interval, options).Read();
}
