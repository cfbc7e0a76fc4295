// Doubles as text, exactly: the shortest form that reads back to the same
// double, with not-a-number, the infinities and negative zero spelled
// "nan", "inf", "-inf" and "-0". Of the fewest digits that read back, the
// form is the one of fewer characters, as %f or as %e ("1e+16", "1e-05")
// would print them, %f on a tie ("0.001"); a whole number printed as %f is
// its exact value (3.5714285714285715e19 as "35714285714285715456").
#ifndef WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_
#define WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_

#include <charconv>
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

// std::from_chars for a double in the general format, but for a number
// that underflows ("1e-400"): that reads as the nearest double, a zero of
// its sign, as strtod and other readers read it. Only a number past the
// largest double is out of range.
std::from_chars_result ReadNumber(const char* first, const char* last, double& value);

#endif  // WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_
