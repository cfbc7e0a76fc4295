/*
 * Converts strings between UTF-8 and UTF-16, calling the system twice each way: first to measure,
 * then to fill a string of that size.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tools/wma_run/system/wide_text.h"

std::wstring WideText(const std::string& text) {
  // MultiByteToWideChar fails on a zero size, so empty text returns early.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8Text(const wchar_t* text, std::size_t length) {
  if (length == 0) return std::string();
  const int size = static_cast<int>(length);
  // With an explicit size no terminator is needed or counted: U+00E9 alone gives 2 bytes.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}
