// Text from outside (a file, the command line) as the runner reads it and
// as it shows it back.
#ifndef WMA_TOOLS_WMA_RUN_BASE_INPUT_TEXT_H_
#define WMA_TOOLS_WMA_RUN_BASE_INPUT_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// text without one leading plus sign, which numbers may carry; a second
// sign after it is left in place, so that "+-1" reads as no number at all.
std::string_view WithoutPlusSign(std::string_view text);

// The length of the well-formed UTF-8 sequence of two or more bytes that
// starts text, or 0 when none does (overlong forms, surrogates and code
// points past U+10FFFF are not well-formed). REQUIRES: text is not empty.
std::size_t Utf8SequenceLength(std::string_view text);

// text as it may be shown in a message or a document: printable ASCII and
// well-formed UTF-8 as they are, a backslash doubled, every other byte
// (control bytes, NUL, bytes that are not UTF-8) as \xNN; cut after
// mostBytes bytes of text, with "..." in their place.
std::string Printable(std::string_view text, std::size_t mostBytes = 60);

// The name of an input (a path, "standard input") as every message shows
// it: control bytes and bytes that are not UTF-8 as \xNN, backslashes as
// they are, so that a Windows path reads as it was typed; cut after 200
// bytes, with "..." in their place.
std::string DisplayName(std::string_view name);

// "NAME:LINE:COLUMN: ", the start of every message about a place in the
// input called name (shown as DisplayName shows it). line and column are
// 1-based, the column a byte position in its line. Lines are counted in
// 64 bits in every build: an input may hold more than 2^32 of them.
std::string PlaceInInput(std::string_view name, std::uint64_t line, std::size_t column);

// A message as it may go to a terminal: control bytes but line feeds, and
// bytes that are not UTF-8, as \xNN; nothing cut, backslashes as they are.
std::string TerminalSafe(std::string_view message);

// text with every byte sequence that is not well-formed UTF-8 replaced by
// U+FFFD and every control byte but tab and line feed dropped: what XML
// text may hold.
std::string XmlSafe(std::string_view text);

#endif  // WMA_TOOLS_WMA_RUN_BASE_INPUT_TEXT_H_
