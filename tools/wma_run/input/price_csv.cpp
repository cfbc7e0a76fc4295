#include "tools/wma_run/input/price_csv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/input/bar_room.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/field_text.h"
#include "tools/wma_run/input/plain_rows.h"

namespace {

// The most bars a data object holds.
constexpr std::size_t MaxBars = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

class CTableReader {
 public:
  CTableReader(CByteSource& input, const CReadOptions& options)
      : Input_(input), Options_(options), Records_(input, options.BlockSize, options.Separator) {}

  CPriceTable Read() {
    ReadHeader();
    CBarRoom room(Input_.SizeHint(), Records_.Position(), Columns_.Columns, Options_.JoinBars);
    CPriceTable table;
    table.HasDates = Columns_.Has(DateColumn);
    for (;;) {
      const std::size_t bars = Bars_.size();
      if (room.Due(bars)) room.Make(Records_.Position(), Bars_, table.Dates);
      if (bars % ProgressEvery == 0 && Options_.Progress != nullptr) {
        Options_.Progress->Report("reading", bars, Records_.Position(), Input_.SizeHint());
      }
      // Rows past the most bars go to the general path, which refuses them.
      if (Options_.PlainRowFastPath && bars < MaxBars) {
        CPlainRow plain;
        const std::size_t size = ReadPlainRow(Records_.Buffered(), Columns_, Records_.FieldEnds(), plain);
        if (size != 0) {
          Records_.SkipLine(size);
          AddBar(table, plain.Bar, plain.Date, plain.Time);
          continue;
        }
      }
      if (!Records_.Next(Fields_)) break;
      if (!Blank()) ReadRow(table);
    }
    if (Bars_.size() == 0) {
      throw CInputError(Where(Columns_.HeaderLine, 1) + "the file has a header but no bars" + Columns_.Hint);
    }
    if (Options_.JoinBars) {
      table.Bars = Bars_.Take();
    } else {
      table.BarPieces = Bars_.TakePieces();
    }
    return table;
  }

 private:
  std::string Where(std::size_t line, std::size_t column) const { return PlaceInInput(Input_.Name(), line, column); }

  bool Blank() const { return Fields_.size() == 1 && Trim(Fields_[0].Text).empty(); }

  void ReadHeader() {
    while (Records_.Next(Fields_) && Blank()) {
    }
    Columns_ = MapColumns(Fields_, Input_.Name());
    if (!Columns_.Has(CloseColumn)) {
      // No record but blank ones (a quoted blank field is one), or bytes
      // that are all blank when the header is lone CRs and spaces.
      throw NoCloseColumn(Fields_, Columns_, Input_.Name(), Fields_.empty() || Records_.InputIsBlank());
    }
  }

  void ReadRow(CPriceTable& table) {
    const std::size_t line = Records_.RecordLine();
    const std::size_t columns = Columns_.Columns;
    if (Fields_.size() != columns) {
      // Too few: where the row ends, after its last field; too many: where
      // the first field past the header's starts.
      const bool few = Fields_.size() < columns;
      const CField& field = few ? Fields_.back() : Fields_[columns];
      throw CInputError(Where(few ? field.EndLine : field.Line, few ? field.EndColumn : field.Column) + "the row has " +
                        std::to_string(Fields_.size()) + " fields, the header " + std::to_string(columns));
    }
    if (Bars_.size() >= MaxBars) throw CInputError(Where(line, 1) + "more bars than a data object holds");
    // From left to right, so that the first faulty field is the one named.
    CBar bar;
    for (std::size_t i = 0; i < columns; ++i) {
      if (Columns_.Numbers[i] == nullptr) continue;
      const CField& field = Fields_[i];
      bool outOfRange = false;
      const std::optional<double> value = ParseNumber(field.Text, &outOfRange);
      if (!value) {
        throw CInputError(Where(field.Line, field.Column) + Columns_.NumberNames[i] +
                          (outOfRange ? " is out of the range of a double: \"" : " is not a number: \"") +
                          Printable(field.Text) + "\"");
      }
      bar.*Columns_.Numbers[i] = *value;
    }
    const std::string_view time = Columns_.Has(TimeColumn) ? Fields_[Columns_.At[TimeColumn]].Text : std::string_view();
    AddBar(table, bar, table.HasDates ? Fields_[Columns_.At[DateColumn]].Text : std::string_view(), time);
  }

  // Adds bar, its numbers read, with the texts of its date and time
  // fields; a bar with both is dated "DATE TIME" in the table, a bar
  // with one of them empty by the other alone.
  void AddBar(CPriceTable& table, CBar& bar, std::string_view date, std::string_view time) {
    if (!Columns_.Has(OpenColumn)) bar.Open = bar.Close;
    if (!Columns_.Has(HighColumn)) bar.High = bar.Close;
    if (!Columns_.Has(LowColumn)) bar.Low = bar.Close;
    date = Trim(date);
    bar.Date = DateNumber(date);
    if (!Columns_.Has(TimeColumn)) {
      table.Dates.Append(date);
    } else {
      time = Trim(time);
      bar.Time = TimeNumber(time);
      if (time.empty() || date.empty()) {
        table.Dates.Append(time.empty() ? date : time);
      } else {
        Stamp_.assign(date).append(1, ' ').append(time);
        table.Dates.Append(Stamp_);
      }
    }
    Bars_.Add(bar);
  }

  CByteSource& Input_;
  const CReadOptions Options_;
  CRecordReader Records_;
  CColumnMap Columns_;
  CBarStore Bars_;
  std::vector<CField> Fields_;
  std::string Stamp_;  // a bar's date and time, joined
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
