// Windows only: text between the UTF-8 that the project keeps everywhere
// (file names, messages) and the UTF-16 of the system's wide-character
// API, and the system's own text for its error codes. The loader and the
// runner both use it; it uses nothing of the project. No state: any thread
// may call any of it.
#ifndef WMA_PLATFORM_WINDOWS_TEXT_H_
#define WMA_PLATFORM_WINDOWS_TEXT_H_

#include <string>
#include <string_view>

// text, UTF-8, as UTF-16. Never fails on what text holds: a byte sequence
// that is not UTF-8 (a stray continuation byte, a sequence cut short, an
// overlong form, an encoded surrogate, a code point past U+10FFFF) becomes
// U+FFFD, one or more as the system's converter splits it, and the text
// around it comes through unchanged. Empty for empty text.
// Throws std::length_error for text of 2^31 bytes or more, which the
// system's converter does not take.
std::wstring WideText(std::string_view text);

// text, UTF-16, as UTF-8. Never fails on what text holds: a surrogate
// that is not half of a pair (a high one not followed by a low one, a low
// one not after a high one) becomes U+FFFD (EF BF BD), one for each such
// unit, and the text around it comes through unchanged. Empty for empty
// text. Throws std::length_error for text of 2^31 units or more.
std::string Utf8Text(std::wstring_view text);

// The system's message for a Win32 error code (a GetLastError value), in
// UTF-8, as one clause for the end of a message of ours: without the
// period and the line end (CR LF) that end the system's text ("Access is
// denied"). "error N", N the code in decimal, when the system has no text
// for code.
std::string SystemErrorText(unsigned long code);

#endif  // WMA_PLATFORM_WINDOWS_TEXT_H_
