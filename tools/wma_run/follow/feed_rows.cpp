#include "tools/wma_run/follow/feed_rows.h"

#include "tools/wma_run/input/row_reader.h"
#include "tools/wma_run/input/row_times.h"
#include "tools/wma_run/input/timestamps.h"

CFeedRows::CFeedRows(CByteSource& input, std::size_t blockSize, char separator, std::optional<std::int64_t> barInterval)
    : Records_(input, blockSize, separator), Name_(input.Name()) {
  if (barInterval) Bars_.emplace(*barInterval);
}

void CFeedRows::ReadHeader() {
  while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
  }
  // Whether the rest is blank is not asked: on a followed file that would
  // wait for the writer.
  if (Bars_) {
    Trades_.emplace(Fields_, Name_, Fields_.empty(), Records_.NothingAfterMark());
    return;
  }
  Columns_ = MapColumns(Fields_, Name_);
  if (!Columns_.Has(CloseColumn))
    throw NoCloseColumn(Fields_, Columns_, Name_, Fields_.empty(), Records_.NothingAfterMark());
  if (HasTimes()) TimeName_ = TimeColumnsName(Columns_, Fields_);
}

CFeedRows::CNext CFeedRows::Next(CFeedRow& row, std::string& refusal) {
  do {
    if (!Records_.Next(Fields_)) return CNext::End;
  } while (IsBlankRecord(Fields_));
  if (Bars_) return NextTrade(row, refusal);
  try {
    ReadRowFields(Columns_, Fields_, Name_, row.Bar, row.Date, Scratch_);
    row.Time.reset();
    if (HasTimes()) row.Time = RowTime(Columns_, Fields_, TimeName_, Name_, Scratch_);
  } catch (const CInputError& refused) {
    refusal = refused.what();
    return CNext::Bad;
  }
  return CNext::Row;
}

CFeedRows::CNext CFeedRows::NextTrade(CFeedRow& row, std::string& refusal) {
  CTick tick;
  try {
    tick = Trades_->Read(Fields_, Scratch_);
  } catch (const CInputError& refused) {
    refusal = refused.what();
    return CNext::Bad;
  }
  switch (Bars_->Add(tick)) {
    case CTickEffect::Opened:
    case CTickEffect::Updated:
    case CTickEffect::Closed:
      break;
    case CTickEffect::Late:
      refusal = Trades_->Refused(Fields_, tick.Time, *Bars_).what();
      return CNext::Late;
    case CTickEffect::Unplaced:
      refusal = Trades_->Refused(Fields_, tick.Time, *Bars_).what();
      return CNext::Bad;
  }
  const CTickBar& bar = *Bars_->Forming();
  row.Bar = HostBar(bar);
  row.Date = BarDate(bar.Start, Bars_->Interval());
  row.Time = bar.Start;
  return CNext::Row;
}

CInputError CFeedRows::OutOfOrder(std::int64_t time, std::int64_t last) const {
  return TimeBeforeLastBarError(Columns(), Fields_, Name_, time, TimeText(last, FractionDigitsFor(last)));
}
