#include "tools/wma_run/output/table_rows.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"

namespace {

constexpr struct {
  const char* Name;
  CTableFormat Format;
} Formats[] = {{"csv", CTableFormat::Csv}, {"jsonl", CTableFormat::Jsonl}};

// What a row is formatted into when it is appended to a string: the room
// CBlockWriter gives, taken from the string's end. The string holds
// exactly what was written once this is gone.
class CStringOut {
 public:
  explicit CStringOut(std::string& text) : Text_(text), Used_(text.size()) {}
  ~CStringOut() { Text_.resize(Used_); }
  CStringOut(const CStringOut&) = delete;
  CStringOut& operator=(const CStringOut&) = delete;

  char* Room(std::size_t size) {
    if (Text_.size() - Used_ < size) Text_.resize(Used_ + size);
    return Text_.data() + Used_;
  }
  void Commit(const char* end) { Used_ = static_cast<std::size_t>(end - Text_.data()); }
  void Put(char ch) {
    *Room(1) = ch;
    ++Used_;
  }
  void Put(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    Used_ += text.size();
  }

 private:
  std::string& Text_;
  std::size_t Used_;
};

bool NeedsQuotes(std::string_view text) {
  for (char ch : text) {
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
  }
  return false;
}

// A field of the CSV table, quoted when it holds a separator or quote.
template <class Out>
void PutCsvField(Out& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out.Put(text);
    return;
  }
  out.Put('"');
  for (char ch : text) {
    if (ch == '"') out.Put('"');
    out.Put(ch);
  }
  out.Put('"');
}

// True when text goes into a JSON string as it is: printable ASCII, no
// quote, no backslash.
bool JsonPlain(std::string_view text) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte >= 0x7F || ch == '"' || ch == '\\') return false;
  }
  return true;
}

char* Copy(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A value as JSON: the CSV's spelling, but for the values JSON has no
// number for (strings) and negative zero, which a reader of "-0" may take
// for an integer and lose the sign of.
char* WriteJsonNumber(char* at, double value) {
  if (std::isnan(value)) return Copy(at, "\"nan\"");
  if (std::isinf(value)) return Copy(at, value > 0 ? "\"inf\"" : "\"-inf\"");
  if (value == 0 && std::signbit(value)) return Copy(at, "-0.0");
  return WriteNumber(at, value);
}

// The most characters WriteJsonNumber writes: a number, or a quoted one.
constexpr std::size_t MaxJsonNumber = MaxNumberText + 2;

constexpr std::string_view JsonBarKey = "{\"bar\":";
constexpr std::string_view JsonDateKey = ",\"date\":";
constexpr std::string_view JsonCloseKey = ",\"close\":";
// The keys of a built bar's fields before its close, and after it.
constexpr std::string_view JsonOpenKeys[] = {",\"open\":", ",\"high\":", ",\"low\":"};
constexpr std::string_view JsonVolumeKey = ",\"volume\":";
constexpr std::string_view JsonRowEnd = "}\n";
constexpr std::string_view JsonNull = "null";

}  // namespace

bool TableFormatNamed(std::string_view name, CTableFormat& format) {
  for (const auto& known : Formats) {
    if (name == known.Name) {
      format = known.Format;
      return true;
    }
  }
  return false;
}

std::string TableFormatNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(Formats); ++i) {
    if (i > 0) names += i + 1 == std::size(Formats) ? " or " : ", ";
    names += Formats[i].Name;
  }
  return names;
}

std::string ReplacedBytesWarning(const std::string& output) {
  return output + ": bytes that are not UTF-8, in dates or line names, are written as U+FFFD";
}

CTableRows::CTableRows(const CDateTexts& dates, const CHostData& host, CTableFormat format, bool barFields)
    : Dates_(dates),
      Bars_(host.Bars()),
      Plots_(host.Plots()),
      Lines_(host.Plots().size()),
      Format_(format),
      BarFields_(barFields) {
  if (Format_ == CTableFormat::Csv) {
    NumbersRoom_ = (MaxNumberText + 1) * (Lines_ + (BarFields_ ? 6 : 2)) + 1;
    return;
  }
  NumbersRoom_ = JsonBarKey.size() + MaxNumberText + JsonDateKey.size() + JsonNull.size() + JsonCloseKey.size() +
                 MaxJsonNumber + JsonRowEnd.size();
  if (BarFields_) {
    for (const std::string_view key : JsonOpenKeys) NumbersRoom_ += key.size() + MaxJsonNumber;
    NumbersRoom_ += JsonVolumeKey.size() + MaxJsonNumber;
  }
  for (std::size_t i = 0; i < Lines_; ++i) {
    const CHostPlot& line = Plots_[i];
    std::string key = ",";
    {
      CStringOut out(key);
      PutJsonString(line.Name, out);
      out.Put(':');
    }
    NumbersRoom_ += key.size() + MaxJsonNumber;
    Keys_.push_back(std::move(key));
  }
}

template <class Out>
void CTableRows::PutJsonString(std::string_view text, Out& out) const {
  static constexpr char Hex[] = "0123456789abcdef";
  out.Put('"');
  for (std::size_t i = 0; i < text.size();) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch == '"' || ch == '\\') {
      out.Put('\\');
      out.Put(text[i++]);
    } else if (ch < 0x20 || ch == 0x7F) {
      const char escape[] = {'\\', 'u', '0', '0', Hex[ch >> 4], Hex[ch & 0x0F]};
      out.Put(std::string_view(escape, sizeof escape));
      ++i;
    } else if (ch < 0x80) {
      out.Put(text[i++]);
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i))) {
      out.Put(text.substr(i, length));
      i += length;
    } else {
      out.Put("\xEF\xBF\xBD");  // U+FFFD
      Replaced_.store(true, std::memory_order_relaxed);
      ++i;
    }
  }
  out.Put('"');
}

template <class Out>
void CTableRows::PutHeaderTo(Out& out) const {
  if (Format_ == CTableFormat::Jsonl) return;  // the keys name the columns in every row
  out.Put(BarFields_ ? "bar,date,open,high,low,close,volume" : "bar,date,close");
  for (std::size_t i = 0; i < Lines_; ++i) {
    const CHostPlot& line = Plots_[i];
    out.Put(',');
    PutCsvField(out, line.Name);
  }
  out.Put('\n');
}

template <class Out>
void CTableRows::PutCsvRow(std::size_t bar, Out& out) const {
  const std::string_view date = Dates_[bar];
  // Fast path for the common date, short and needing no quotes: the
  // whole row in one piece of room.
  const bool plain = date.size() <= ShortDate && !NeedsQuotes(date);
  char* at = out.Room(RowRoom());
  at = std::to_chars(at, at + MaxNumberText, bar).ptr;
  *at++ = ',';
  if (plain) {
    std::memcpy(at, date.data(), date.size());
    at += date.size();
  } else {
    out.Commit(at);
    PutCsvField(out, date);
    at = out.Room(NumbersRoom_);
  }
  const CBar& fields = Bars_[bar];
  if (BarFields_) {
    for (const double value : {fields.Open, fields.High, fields.Low}) {
      *at++ = ',';
      at = WriteNumber(at, value);
    }
  }
  *at++ = ',';
  at = WriteNumber(at, fields.Close);
  if (BarFields_) {
    *at++ = ',';
    at = WriteNumber(at, fields.Volume);
  }
  for (std::size_t i = 0; i < Lines_; ++i) {
    const CHostPlot& line = Plots_[i];
    *at++ = ',';
    if (line.Has(static_cast<std::int32_t>(bar))) at = WriteNumber(at, line.Values[bar]);
  }
  *at++ = '\n';
  out.Commit(at);
}

template <class Out>
void CTableRows::PutJsonRow(std::size_t bar, Out& out) const {
  const std::string_view date = Dates_[bar];
  // Fast path for the common date, short and plain: the whole row in one
  // piece of room.
  const bool plain = date.size() + 2 <= ShortDate && JsonPlain(date);
  char* at = out.Room(RowRoom());
  at = Copy(at, JsonBarKey);
  at = std::to_chars(at, at + MaxNumberText, bar).ptr;
  at = Copy(at, JsonDateKey);
  if (date.empty()) {
    at = Copy(at, JsonNull);
  } else if (plain) {
    *at++ = '"';
    at = Copy(at, date);
    *at++ = '"';
  } else {
    out.Commit(at);
    PutJsonString(date, out);
    at = out.Room(NumbersRoom_);
  }
  const CBar& fields = Bars_[bar];
  if (BarFields_) {
    const double before[] = {fields.Open, fields.High, fields.Low};
    for (std::size_t i = 0; i < std::size(before); ++i) {
      at = Copy(at, JsonOpenKeys[i]);
      at = WriteJsonNumber(at, before[i]);
    }
  }
  at = Copy(at, JsonCloseKey);
  at = WriteJsonNumber(at, fields.Close);
  if (BarFields_) {
    at = Copy(at, JsonVolumeKey);
    at = WriteJsonNumber(at, fields.Volume);
  }
  for (std::size_t i = 0; i < Lines_; ++i) {
    const CHostPlot& line = Plots_[i];
    at = Copy(at, Keys_[i]);
    at = line.Has(static_cast<std::int32_t>(bar)) ? WriteJsonNumber(at, line.Values[bar]) : Copy(at, JsonNull);
  }
  at = Copy(at, JsonRowEnd);
  out.Commit(at);
}

template <class Out>
void CTableRows::PutRowsTo(std::size_t begin, std::size_t end, Out& out) const {
  // The format is chosen once for a range of rows, off the path of each.
  if (Format_ == CTableFormat::Csv) {
    for (std::size_t bar = begin; bar < end; ++bar) PutCsvRow(bar, out);
  } else {
    for (std::size_t bar = begin; bar < end; ++bar) PutJsonRow(bar, out);
  }
}

void CTableRows::PutHeader(CBlockWriter& out) const { PutHeaderTo(out); }

void CTableRows::PutRows(std::size_t begin, std::size_t end, CBlockWriter& out) const { PutRowsTo(begin, end, out); }

void CTableRows::AppendHeader(std::string& text) const {
  CStringOut out(text);
  PutHeaderTo(out);
}

void CTableRows::AppendRow(std::size_t bar, std::string& text) const {
  CStringOut out(text);
  PutRowsTo(bar, bar + 1, out);
}

void CTableRows::AppendHeaderWithState(std::string& text) const {
  if (Format_ == CTableFormat::Jsonl) return;
  AppendHeader(text);
  text.pop_back();  // the header's line end, which the state's column now takes
  text += ",state\n";
}

void CTableRows::AppendRowWithState(std::size_t bar, std::string_view state, std::string& text) const {
  AppendRow(bar, text);
  // The row's end goes after the state; a state is plain ASCII and needs
  // neither quotes nor escapes.
  if (Format_ == CTableFormat::Csv) {
    text.pop_back();
    text.append(1, ',').append(state).append(1, '\n');
  } else {
    text.resize(text.size() - JsonRowEnd.size());
    text.append(",\"state\":\"").append(state).append(1, '"').append(JsonRowEnd);
  }
}
