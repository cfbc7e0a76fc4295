#include "tools/wma_run/base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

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
