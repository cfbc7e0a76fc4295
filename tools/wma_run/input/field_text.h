// What a field's text means to the price reader: its text trimmed, a
// number, a date or a time of day. Pure functions of the text, callable
// from any thread; the views they return point into the text they were
// given.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_FIELD_TEXT_H_
#define WMA_TOOLS_WMA_RUN_INPUT_FIELD_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// text without the spaces and tabs at either end.
inline std::string_view Trim(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || ch == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The number text spells once trimmed, in the C form whatever the locale,
// one leading '+' allowed. None when it spells none, or a number past the
// range of a double; outOfRange, when not null, then says which.
std::optional<double> ParseNumber(std::string_view text, bool* outOfRange = nullptr);

// yyyymmdd for a trimmed date text that starts with yyyy-mm-dd or yyyymmdd
// (a time may follow); 0 for any other text.
inline std::int32_t DateNumber(std::string_view text) {
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  const bool dashed = text.size() > 7 && text[4] == '-' && text[7] == '-';
  std::int32_t number = 0;
  for (std::size_t i = 0, digits = 0; digits < 8; ++i) {
    if (dashed && (i == 4 || i == 7)) continue;
    if (!digit(i)) return 0;
    number = number * 10 + (text[i] - '0');
    ++digits;
  }
  return number;
}

// hhmmss for a trimmed time text spelled exactly hh:mm, hh:mm:ss, hhmm or
// hhmmss; 0 for any other text.
inline std::int32_t TimeNumber(std::string_view text) {
  const bool colons = text.size() >= 5 && text[2] == ':' && (text.size() == 5 || text[5] == ':');
  if (colons ? text.size() != 5 && text.size() != 8 : text.size() != 4 && text.size() != 6) return 0;
  std::int32_t number = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (colons && (i == 2 || i == 5)) continue;
    if (text[i] < '0' || text[i] > '9') return 0;
    number = number * 10 + (text[i] - '0');
  }
  return text.size() == 4 || text.size() == 5 ? number * 100 : number;
}

#endif  // WMA_TOOLS_WMA_RUN_INPUT_FIELD_TEXT_H_
