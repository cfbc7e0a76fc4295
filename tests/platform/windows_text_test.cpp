// UTF-8 to UTF-16 and back, and the system's error text, against the
// encodings worked out here from the code points, not from the converter.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/windows_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr wchar_t Replacement = 0xFFFD;
const std::string ReplacementUtf8 = "\xEF\xBF\xBD";

// A code point in UTF-8, by the arithmetic of the encoding.
std::string Utf8Of(std::uint32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (point >> 18));
    bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
  return bytes;
}

// A code point in UTF-16: past U+FFFF, a high and a low surrogate.
std::wstring Utf16Of(std::uint32_t point) {
  std::wstring units;
  if (point < 0x10000) {
    units += static_cast<wchar_t>(point);
  } else {
    units += static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
    units += static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
  }
  return units;
}

TEST(WindowsTextTest, TextRoundTripsBetweenUtf8AndUtf16) {
  // Both ends of each length of sequence, and either side of the surrogates.
  struct {
    std::uint32_t point;
    const char* what;
  } const points[] = {
      {0x01, "1 byte, the lowest after NUL"},
      {0x41, "1 byte, A"},
      {0x7F, "1 byte, the highest"},
      {0x80, "2 bytes, the lowest"},
      {0xE9, "2 bytes, e acute"},
      {0x7FF, "2 bytes, the highest"},
      {0x800, "3 bytes, the lowest"},
      {0x20AC, "3 bytes, the euro sign"},
      {0xD7FF, "3 bytes, just below the surrogates"},
      {0xE000, "3 bytes, just above the surrogates"},
      {0xFFFF, "3 bytes, the highest"},
      {0x10000, "4 bytes, the lowest, a surrogate pair"},
      {0x1F600, "4 bytes, an emoji, a surrogate pair"},
      {0x10FFFF, "4 bytes, the highest, a surrogate pair"},
  };
  for (const auto& p : points) {
    // Alone, and between other text, so that a lost first or last unit shows.
    for (const std::string& around : {std::string(), std::string("x")}) {
      const std::wstring around16(around.begin(), around.end());
      const std::string utf8 = around + Utf8Of(p.point) + around;
      const std::wstring utf16 = around16 + Utf16Of(p.point) + around16;
      EXPECT_EQ(WideText(utf8), utf16) << p.what;
      EXPECT_EQ(Utf8Text(utf16), utf8) << p.what;
    }
  }
}

TEST(WindowsTextTest, WholeTextsRoundTrip) {
  struct {
    std::string utf8;
    std::wstring utf16;
    const char* what;
  } const cases[] = {
      {"", L"", "empty"},
      {"C:\\data\\prices.csv", L"C:\\data\\prices.csv", "ASCII"},
      {"a\xC3\xA9"
       "b\xE4\xBE\xA1\xF0\x9F\x98\x80z",
       {L'a', 0xE9, L'b', 0x4FA1, 0xD83D, 0xDE00, L'z'},
       "2-, 3- and 4-byte sequences in a row"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3), "a NUL inside"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideText(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(Utf8Text(c.utf16), c.utf8) << c.what;
  }
}

// Text that is not UTF-8 keeps what is around it; what is not UTF-8
// becomes one or more U+FFFD (how many is the system's choice).
TEST(WindowsTextTest, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  struct {
    std::string bad;
    const char* what;
  } const cases[] = {
      {"\xFF", "a byte no sequence starts with"},
      {"\x80", "a continuation byte alone"},
      {"\xE2\x82", "a 3-byte sequence cut short"},
      {"\xF0\x9F\x98", "a 4-byte sequence cut short"},
      {"\xC0\xAF", "an overlong /"},
      {"\xED\xA0\x80", "a surrogate, encoded"},
      {"\xF4\x90\x80\x80", "past U+10FFFF"},
  };
  for (const auto& c : cases) {
    for (const auto& [before, after] :
         {std::pair<std::string, std::string>{"", ""}, {"ab", ""}, {"", "yz"}, {"ab", "yz"}}) {
      const std::wstring wide = WideText(before + c.bad + after);
      const std::wstring widened_before(before.begin(), before.end());
      const std::wstring widened_after(after.begin(), after.end());
      ASSERT_GT(wide.size(), widened_before.size() + widened_after.size())
          << c.what << " between '" << before << "' and '" << after << "'";
      EXPECT_EQ(wide.substr(0, widened_before.size()), widened_before) << c.what;
      EXPECT_EQ(wide.substr(wide.size() - widened_after.size()), widened_after) << c.what;
      const std::wstring middle =
          wide.substr(widened_before.size(), wide.size() - widened_before.size() - widened_after.size());
      EXPECT_EQ(middle, std::wstring(middle.size(), Replacement)) << c.what;
    }
  }
}

// A surrogate that is not half of a pair becomes one U+FFFD for each such
// unit.
TEST(WindowsTextTest, LoneSurrogatesBecomeOneReplacementEach) {
  const wchar_t high = 0xD83D, low = 0xDE00;
  struct {
    std::wstring utf16;
    std::string utf8;
    const char* what;
  } const cases[] = {
      {{high}, ReplacementUtf8, "a high one alone"},
      {{low}, ReplacementUtf8, "a low one alone"},
      {{L'a', high, L'b'}, "a" + ReplacementUtf8 + "b", "a high one before text"},
      {{L'a', low, L'b'}, "a" + ReplacementUtf8 + "b", "a low one after text"},
      {{L'a', high}, "a" + ReplacementUtf8, "a high one at the end"},
      {{low, high}, ReplacementUtf8 + ReplacementUtf8, "a pair the wrong way round"},
      {{high, high, low}, ReplacementUtf8 + Utf8Of(0x1F600), "a high one before a pair"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.utf16), c.utf8) << c.what;
}

// What the system says for code, as it says it, narrowed to ASCII (a
// message outside ASCII is left to the round trips above).
std::string SystemTextOf(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string ascii;
  for (DWORD i = 0; i < length; ++i) ascii += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  if (text != nullptr) LocalFree(text);
  return ascii;
}

TEST(WindowsTextTest, ErrorTextIsTheSystemsWithoutItsPeriodAndLineEnd) {
  for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_PATH_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED},
                           DWORD{ERROR_MOD_NOT_FOUND}}) {
    const std::string system = SystemTextOf(code);
    ASSERT_GE(system.size(), 3u) << code;
    ASSERT_EQ(system.substr(system.size() - 3), ".\r\n") << "the system's own text for " << code << ": " << system;
    EXPECT_EQ(SystemErrorText(code), system.substr(0, system.size() - 3)) << code;
  }
}

TEST(WindowsTextTest, ErrorTextForACodeWithoutTextNamesTheCode) {
  // Codes with the customer bit set are never the system's.
  for (const DWORD code : {DWORD{0x20000001}, DWORD{0x2000FFFF}}) {
    ASSERT_EQ(SystemTextOf(code), "") << code;
    EXPECT_EQ(SystemErrorText(code), "error " + std::to_string(code));
  }
}

}  // namespace
