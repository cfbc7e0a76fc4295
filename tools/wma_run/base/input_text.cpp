#include "tools/wma_run/base/input_text.h"

#include <string>

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

namespace {

// text with control bytes and bytes that are not UTF-8 as \xNN; line
// feeds kept when keepLineFeeds, and backslashes doubled when
// doubleBackslash, so that an escape can be told from the text.
std::string Escaped(std::string_view text, bool keepLineFeeds, bool doubleBackslash) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if ((ch >= 0x20 && ch < 0x7F) || (keepLineFeeds && ch == '\n')) {
      shown += doubleBackslash && ch == '\\' ? "\\\\" : std::string(1, static_cast<char>(ch));
      ++i;
      continue;
    }
    if (const std::size_t length = Utf8SequenceLength(text.substr(i))) {
      shown.append(text.substr(i, length));
      i += length;
      continue;
    }
    const char digits[] = "0123456789abcdef";
    shown += "\\x";
    shown += digits[ch >> 4];
    shown += digits[ch & 0x0F];
    ++i;
  }
  return shown;
}

}  // namespace

std::string_view WithoutPlusSign(std::string_view text) {
  if (text.size() >= 2 && text[0] == '+' && text[1] != '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}

std::string Printable(std::string_view text, std::size_t mostBytes) {
  if (text.size() <= mostBytes) return Escaped(text, false, true);
  return Escaped(text.substr(0, mostBytes), false, true) + "...";
}

std::string DisplayName(std::string_view name) {
  constexpr std::size_t MostBytes = 200;
  if (name.size() <= MostBytes) return Escaped(name, false, false);
  return Escaped(name.substr(0, MostBytes), false, false) + "...";
}

std::string PlaceInInput(std::string_view name, std::uint64_t line, std::size_t column) {
  return DisplayName(name) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string TerminalSafe(std::string_view message) { return Escaped(message, true, false); }

std::string XmlSafe(std::string_view text) {
  std::string safe;
  for (std::size_t i = 0; i < text.size();) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (ch < 0x80) {
      if (ch >= 0x20 || ch == '\t' || ch == '\n') safe += static_cast<char>(ch);
      ++i;
    } else if (const std::size_t length = Utf8SequenceLength(text.substr(i))) {
      safe.append(text.substr(i, length));
      i += length;
    } else {
      safe += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
    }
  }
  return safe;
}
