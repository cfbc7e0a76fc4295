/*
 * Turns a field's text into a double, accepting it only when the number read reaches the end of
 * the trimmed text.
 */
#include "tools/wma_run/input/field_text.h"

#include <system_error>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"

std::optional<double> ParseNumber(std::string_view text, bool* outOfRange) {
  if (outOfRange != nullptr) *outOfRange = false;
  text = WithoutPlusSign(Trim(text));
  if (text.empty()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = ReadNumber(text.data(), text.data() + text.size(), value);
  // A number past the range with other text after it counts as no number, not as out of range.
  if (outOfRange != nullptr) *outOfRange = error == std::errc::result_out_of_range && end == text.data() + text.size();
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}
