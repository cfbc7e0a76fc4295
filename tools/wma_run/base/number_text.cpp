#include "tools/wma_run/base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

char* WriteNumber(char* out, double value) {
  // Every not-a-number reads "nan", whatever its sign and payload: the
  // division 0 / 0 yields one with the sign bit set on x86.
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  return std::to_chars(out, out + MaxNumberText, value).ptr;
}

void AppendNumber(std::string& out, double value) {
  char buffer[MaxNumberText];
  out.append(buffer, WriteNumber(buffer, value));
}

std::string NumberText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

namespace {

// True when text, a decimal number that from_chars read, is smaller than
// one in magnitude: its first digit that is not zero stands after the
// point once the exponent has moved it.
bool BelowOne(std::string_view text) {
  std::size_t at = text.empty() || text[0] != '-' ? 0 : 1;
  long long place = 0;  // the power of ten of the first digit that is not zero
  long long fractionDigits = 0;
  bool found = false;
  bool point = false;
  for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
    if (text[at] == '.') {
      point = true;
      continue;
    }
    if (point) ++fractionDigits;
    if (!found && text[at] != '0') {
      found = true;
      place = point ? -fractionDigits : 0;
    } else if (found && !point) {
      ++place;
    }
  }
  long long exponent = 0;
  if (at < text.size()) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    for (; at < text.size() && exponent < 1000000000; ++at) exponent = exponent * 10 + (text[at] - '0');
    if (negative) exponent = -exponent;
  }
  return place + exponent < 0;
}

}  // namespace

std::from_chars_result ReadNumberFallback(const char* first, const char* last, double& value) {
  std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range &&
      BelowOne(std::string_view(first, static_cast<std::size_t>(result.ptr - first)))) {
    value = *first == '-' ? -0.0 : 0.0;
    result.ec = std::errc();
  }
  return result;
}
