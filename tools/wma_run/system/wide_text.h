// Windows only: text between the runner's UTF-8 and the UTF-16 of the
// system's wide-character API (wide_text_windows.cpp). Bytes that are not
// UTF-8 become U+FFFD.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_WIDE_TEXT_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_WIDE_TEXT_H_

#include <cstddef>
#include <string>

std::wstring WideText(const std::string& text);
std::string Utf8Text(const wchar_t* text, std::size_t length);

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_WIDE_TEXT_H_
