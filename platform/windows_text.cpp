/*
 * Turns text between UTF-8 and UTF-16 and fetches the system's error messages. Both converters
 * take the same path: empty text returns early, the length is checked, one call measures the
 * result and a second fills a string of that size. SystemErrorText trims the system's UTF-16
 * message, then hands it to Utf8Text.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "platform/windows_text.h"

static_assert(std::is_same_v<DWORD, unsigned long>, "error codes are taken as DWORD");

namespace {

// The converters count in int; a longer text is refused before it wraps.
int ConverterLength(std::size_t size, const char* what) {
  if (size > static_cast<std::size_t>(INT_MAX)) throw std::length_error(what);
  return static_cast<int>(size);
}

// FormatMessageW's buffer, freed on every path out.
struct CLocalFree {
  void operator()(wchar_t* text) const noexcept { LocalFree(text); }
};

}  // namespace

std::wstring WideText(std::string_view text) {
  // The system converter treats a length of 0 as an error, so empty text never reaches it.
  if (text.empty()) return std::wstring();
  const int size = ConverterLength(text.size(), "text too long for UTF-16");
  // With an explicit size no terminator is looked for or counted: the two bytes C3 A9 measure as
  // one unit.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8Text(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = ConverterLength(text.size(), "text too long for UTF-8");
  // For CP_UTF8 the last two arguments, default character and used flag, must be null or the call
  // fails.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::string SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer it allocated, hence the address of text
  // behind the cast. IGNORE_INSERTS leaves marks such as %1 as they are, since no arguments are
  // passed.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When no message is found, text is still null and length 0, so the view is empty and the result
  // is "error N".
  const std::unique_ptr<wchar_t, CLocalFree> owned(text);
  std::wstring_view message(text, length);
  // The line end goes first because it hides the period: "denied.\r\n" becomes "denied.", then
  // "denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.remove_suffix(1);
  }
  if (!message.empty() && message.back() == L'.') message.remove_suffix(1);
  return message.empty() ? "error " + std::to_string(code) : Utf8Text(message);
}
