// Doubles as text, exactly: the shortest form that reads back to the same
// double, with not-a-number, the infinities and negative zero spelled
// "nan", "inf", "-inf" and "-0".
#ifndef WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_
#define WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_

#include <cstddef>
#include <string>

// The most characters WriteNumber writes.
inline constexpr std::size_t MaxNumberText = 32;

// Writes the text of value at out, which must have room for MaxNumberText
// characters, and returns the end of what it wrote.
char* WriteNumber(char* out, double value);

// Appends the text of value to out.
void AppendNumber(std::string& out, double value);

std::string NumberText(double value);

#endif  // WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_
