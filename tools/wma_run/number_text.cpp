#include "tools/wma_run/number_text.h"

#include <charconv>
#include <cmath>

void AppendNumber(std::string& out, double value) {
  // Every not-a-number reads "nan", whatever its sign and payload: the
  // division 0 / 0 yields one with the sign bit set on x86.
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string NumberText(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}
