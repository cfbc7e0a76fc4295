// Fuzzes the runner's CSV reader: any bytes give either bars or an error
// naming the source, line and column; never a crash. Every close read must
// come back bit for bit through the runner's number text, reading in
// blocks of a few bytes must give what reading in one block gives, and the
// general reader alone must give what it gives with the plain-row fast
// path, and reading in ranges of a few bytes on several threads must give
// what one pass gives: the same bars and dates, or the same error at the
// same line and column; so must reading it through a pipe that gives its
// bytes in short reads, in blocks of a few bytes on several threads.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/reference_wma.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/input/price_csv.h"

namespace {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "check failed: %s: %s\n", what, detail.c_str());
  std::abort();
}

// "fuzz.csv:LINE:COLUMN: " with both numbers at least 1.
bool NamesLineAndColumn(const std::string& message) {
  const std::string prefix = "fuzz.csv:";
  if (message.rfind(prefix, 0) != 0) return false;
  std::size_t at = prefix.size();
  for (int number = 0; number < 2; ++number) {
    const std::size_t digits = message.find_first_not_of("0123456789", at);
    if (digits == at || digits == std::string::npos || message[digits] != ':' || message[at] == '0') return false;
    at = digits + 1;
  }
  return message.compare(at, 1, " ") == 0 && message.size() > at + 1;
}

// The bytes of a text as a pipe gives them: in order only, each read
// returning from 1 to shortest bytes.
class CShortReads : public CByteSource {
 public:
  CShortReads(std::string_view text, std::size_t shortest) : Text_(text), Shortest_(shortest) {}
  std::string Name() const override { return "fuzz.csv"; }
  std::size_t Read(char* buffer, std::size_t size) override {
    // A size that varies with the place, the same on every run.
    const std::size_t count = std::min({size, Text_.size() - At_, At_ % Shortest_ + 1});
    std::memcpy(buffer, Text_.data() + At_, count);
    At_ += count;
    return count;
  }

 private:
  std::string_view Text_;
  std::size_t Shortest_;
  std::size_t At_ = 0;
};

// The bars, dates and error of reading text in blocks of blockSize bytes,
// with the plain-row fast path or without, in one pass or, for rangeBytes
// other than 0, in ranges of that many bytes on three threads; through a
// pipe of short reads when piped.
std::string Outcome(std::string_view text, std::size_t blockSize, bool fastPath, std::size_t rangeBytes = 0,
                    bool piped = false) {
  CTextSource textInput(text, "fuzz.csv");
  CShortReads pipe(text, 5);
  CByteSource& input = piped ? static_cast<CByteSource&>(pipe) : textInput;
  CReadOptions options;
  options.BlockSize = blockSize;
  options.PlainRowFastPath = fastPath;
  if (rangeBytes != 0) {
    options.Threads = 3;
    options.RangeBytes = rangeBytes;
  }
  try {
    const CPriceTable table = ReadPriceCsv(input, options);
    std::string out = table.HasDates ? "dates\n" : "no dates\n";
    for (std::size_t bar = 0; bar < table.Bars.size(); ++bar) {
      const CBar& b = table.Bars[bar];
      out += std::to_string(b.Date) + ' ' + std::string(table.Dates[bar]) + '|';
      for (double value : {b.Open, b.High, b.Low, b.Close, b.Volume})
        out += std::to_string(reference::Bits(value)) + ' ';
      out += '\n';
    }
    return out;
  } catch (const CInputError& error) {
    return std::string("error: ") + error.what();
  }
}

// ReadNumber, with its plain-decimal fast path, reads what std::from_chars
// reads from the text at every field's start: the same double, to the same
// byte; but for an underflow, which it reads as a zero.
void ReadsAsFromChars(std::string_view text) {
  for (std::size_t at = 0; at <= text.size();) {
    const char* const first = text.data() + at;
    const char* const last = text.data() + std::min(text.size(), at + 64);
    double expected = 0.0;
    double read = 0.0;
    const std::from_chars_result wanted = std::from_chars(first, last, expected);
    const std::from_chars_result got = ReadNumber(first, last, read);
    if (wanted.ec != std::errc::result_out_of_range &&
        (got.ec != wanted.ec || got.ptr != wanted.ptr ||
         (wanted.ec == std::errc() && reference::Bits(read) != reference::Bits(expected)))) {
      Fail("ReadNumber reads as from_chars", std::string(first, last));
    }
    const std::size_t comma = text.find(',', at);
    at = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  ReadsAsFromChars(text);
  const std::string whole = Outcome(text, size + 1, true);
  if (Outcome(text, 5, true) != whole) Fail("blocks of 5 bytes read as one block", whole);
  if (Outcome(text, size + 1, false) != whole) Fail("the general reader reads as the fast path", whole);
  for (const std::size_t range : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
    if (Outcome(text, size + 1, true, range) != whole) Fail("ranges read as one pass", whole);
  }
  if (Outcome(text, 5, false, 4) != whole) Fail("ranges of the general reader in blocks read as one pass", whole);
  for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
    if (Outcome(text, size + 1, true, block, true) != whole) Fail("a pipe in blocks read as one pass", whole);
  }
  if (Outcome(text, 5, false, 2, true) != whole) Fail("a pipe of the general reader read as one pass", whole);
  try {
    const CPriceTable table = ReadPriceCsv(text, "fuzz.csv");
    if (table.Bars.empty()) Fail("a table without bars", "");
    if (table.Dates.size() != table.Bars.size()) Fail("one date per bar", std::to_string(table.Dates.size()));
    for (const CBar& bar : table.Bars) {
      const std::string number = NumberText(bar.Close);
      const double back = std::strtod(number.c_str(), nullptr);
      if (bar.Close == bar.Close && reference::Bits(back) != reference::Bits(bar.Close)) Fail("round trip", number);
    }
  } catch (const CInputError& error) {
    if (!NamesLineAndColumn(error.what())) Fail("error names line and column", error.what());
  }
  return 0;
}
