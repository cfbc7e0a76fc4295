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
#include <cstdint>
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
std::from_chars_result ReadNumberFallback(const char* first, const char* last, double& value);

// The powers of ten ReadNumber divides by, each a double exactly.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                              1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// ReadNumberFallback, with a fast path for the common price, a plain
// decimal ("-12.34") of at most 19 digits: when they make a whole number
// of at most 2^53, it and the power of ten of the digits after the point
// are doubles exactly, and their quotient, rounded once, is the nearest
// double, which is what from_chars gives. Every other form goes to
// ReadNumberFallback.
inline std::from_chars_result ReadNumber(const char* first, const char* last, double& value) {
  const bool negative = first != last && *first == '-';
  const char* p = first + (negative ? 1 : 0);
  std::uint64_t whole = 0;  // wraps past 19 digits, which are then not taken
  int digits = 0;
  int after = 0;
  const auto digit = [](char ch) { return static_cast<unsigned>(static_cast<unsigned char>(ch) - '0'); };
  for (; p != last && digit(*p) < 10; ++p, ++digits) whole = whole * 10 + digit(*p);
  if (p != last && *p == '.') {
    for (++p; p != last && digit(*p) < 10; ++p, ++digits, ++after) whole = whole * 10 + digit(*p);
  }
  if (digits == 0 || digits > 19 || whole > (std::uint64_t{1} << 53) ||
      (p != last && (*p == 'e' || *p == 'E'))) {
    return ReadNumberFallback(first, last, value);
  }
  const double magnitude = static_cast<double>(whole) / ExactPowersOfTen[after];
  value = negative ? -magnitude : magnitude;
  return {p, std::errc()};
}

#endif  // WMA_TOOLS_WMA_RUN_BASE_NUMBER_TEXT_H_
