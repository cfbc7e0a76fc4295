#include "tools/wma_run/follow/feed_rows.h"

#include "tools/wma_run/input/row_reader.h"
#include "tools/wma_run/input/row_times.h"
#include "tools/wma_run/input/timestamps.h"

CFeedRows::CFeedRows(CByteSource& input, std::size_t blockSize, char separator)
    : Records_(input, blockSize, separator), Name_(input.Name()) {}

void CFeedRows::ReadHeader() {
  while (Records_.Next(Fields_) && IsBlankRecord(Fields_)) {
  }
  Columns_ = MapColumns(Fields_, Name_);
  // Whether the rest is blank is not asked: on a followed file that would
  // wait for the writer.
  if (!Columns_.Has(CloseColumn)) throw NoCloseColumn(Fields_, Columns_, Name_, Fields_.empty(), Records_.NothingAfterMark());
  if (HasTimes()) TimeName_ = TimeColumnsName(Columns_, Fields_);
}

CFeedRows::CNext CFeedRows::Next(CFeedRow& row, std::string& refusal) {
  do {
    if (!Records_.Next(Fields_)) return CNext::End;
  } while (IsBlankRecord(Fields_));
  try {
    ReadRowFields(Columns_, Fields_, Name_, row.Bar, row.Date);
    row.Time.reset();
    if (HasTimes()) row.Time = RowTime(Columns_, Fields_, TimeName_, Name_, Scratch_);
  } catch (const CInputError& refused) {
    refusal = refused.what();
    return CNext::Bad;
  }
  return CNext::Row;
}

CInputError CFeedRows::OutOfOrder(std::int64_t time, std::int64_t last) const {
  return TimeBeforeLastBarError(Columns_, Fields_, Name_, time, TimeText(last, FractionDigitsFor(last)));
}
