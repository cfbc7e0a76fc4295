// Doubles as text and back: the shortest form that reads back to the same
// bits, the special values' spellings, and numbers read as every reader of
// them reads them.

#include "tools/wma_run/base/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "tests/support/reference_wma.h"

namespace {

TEST(NumberText, ShortestExactAndSpecialSpellings) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{0.0, "0"}, Case{-0.0, "-0"}, Case{100.0, "100"}, Case{0.1, "0.1"},
                        Case{52.074000000000005, "52.074000000000005"}, Case{HUGE_VAL, "inf"}, Case{-HUGE_VAL, "-inf"},
                        Case{std::numeric_limits<double>::quiet_NaN(), "nan"},
                        Case{-std::numeric_limits<double>::quiet_NaN(), "nan"}, Case{0.0 / std::nan(""), "nan"},
                        Case{1.7976931348623157e308, "1.7976931348623157e+308"}, Case{5e-324, "5e-324"},
                        // Of the fewest digits, the form of fewer characters; %f on a tie.
                        Case{1e16, "1e+16"}, Case{1e-5, "1e-05"}, Case{0.001, "0.001"}, Case{123456.0, "123456"},
                        // A whole number as %f is its exact value.
                        Case{3.5714285714285715e19, "35714285714285715456"}}) {
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(NumberText, ReadsBackToTheSameBits) {
  double value = 1.0 / 3.0;
  for (int i = 0; i < 2000; ++i) {
    value = value * 1.37 + 0.011;
    if (value > 1e6) value /= 1e7;
    const std::string text = NumberText(value);
    EXPECT_EQ(reference::Bits(std::strtod(text.c_str(), nullptr)), reference::Bits(value)) << text;
  }
}

// Numbers as every reader of them reads them: one that underflows is the
// nearest double, a zero of its sign; only one past the largest double is
// out of range. The same with each standard library.
TEST(NumberText, ReadNumberTakesUnderflowAsTheNearestDouble) {
  struct Case {
    const char* text;
    std::errc error;
    double value;
  };
  const std::string zeros(400, '0');
  const std::string tinyFraction = "0." + zeros + "1";
  const std::string tinyAfterDigits = "0.000000001e-" + std::string("400");
  for (const Case& c :
       {Case{"1e-400", std::errc(), 0.0}, Case{"-1e-400", std::errc(), -0.0}, Case{"2e-324", std::errc(), 0.0},
        Case{"3e-324", std::errc(), 5e-324}, Case{"4e-320", std::errc(), 4e-320},
        Case{tinyFraction.c_str(), std::errc(), 0.0}, Case{tinyAfterDigits.c_str(), std::errc(), 0.0},
        Case{"1e-99999999999999999999", std::errc(), 0.0}, Case{"1e400", std::errc::result_out_of_range, 0.0},
        Case{"-1e400", std::errc::result_out_of_range, 0.0}, Case{"123456789e301", std::errc::result_out_of_range, 0.0},
        Case{"0.0001e313", std::errc::result_out_of_range, 0.0}, Case{"1000e-402", std::errc(), 0.0},
        Case{"1.5", std::errc(), 1.5}}) {
    const std::string text = c.text;
    double value = 42.0;
    const std::from_chars_result result = ReadNumber(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, c.error) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    if (c.error == std::errc()) {
      EXPECT_EQ(reference::Bits(value), reference::Bits(c.value)) << text << " read as " << value;
    }
  }
}

}  // namespace

namespace {

// What std::from_chars itself makes of text: the double, where it stops,
// and whether it read one.
struct CRead {
  std::uint64_t Bits = 0;
  std::ptrdiff_t Taken = 0;
  std::errc Error = std::errc();
};

CRead FromChars(const std::string& text) {
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  return {result.ec == std::errc() ? reference::Bits(value) : 0, result.ptr - text.data(), result.ec};
}

CRead Read(const std::string& text) {
  double value = 0.0;
  const std::from_chars_result result = ReadNumber(text.data(), text.data() + text.size(), value);
  return {result.ec == std::errc() ? reference::Bits(value) : 0, result.ptr - text.data(), result.ec};
}

void ExpectSameAsFromChars(const std::string& text) {
  const CRead expected = FromChars(text);
  const CRead read = Read(text);
  EXPECT_EQ(read.Error, expected.Error) << text;
  EXPECT_EQ(read.Taken, expected.Taken) << text;
  EXPECT_EQ(read.Bits, expected.Bits) << text;
}

}  // namespace

// The plain-decimal fast path gives the doubles from_chars gives, and stops
// where it stops, at both ends of what it takes (2^53, 19 digits, all of
// them after the point) and just past them, where from_chars reads instead.
TEST(NumberText, ReadNumberGivesFromCharsDoublesOnHardCases) {
  for (const char* text :
       {"0", "-0", "0.0", "-0.0", "7", "-7", "5.", ".5", "-.5", "007.50", "1.5x", "1.5,", "1.5e3", "1.5E-3", "1.5e",
        "0x10", "inf", "-nan", "+1", "-", ".", "", "0.1", "0.2", "0.3", "1.1", "2.675", "100.91", "-101.81",
        // 2^53 and 2^53 + 1, whole and with a point inside.
        "9007199254740992", "9007199254740993", "900719925474099.2", "900719925474099.3", "0.9007199254740992",
        // Halfway between two doubles, and just either side of halfway.
        "9007199254740993.0", "4503599627370496.5", "4503599627370497.5", "0.50000000000000011102230246251565",
        "1.00000000000000011102230246251565", "1.0000000000000002220446049250313",
        // 17 digits and more.
        "0.30000000000000004", "123456789012345.67", "1234567890123456789", "12345678901234567890",
        "0.12345678901234567890", "3.14159265358979323846",
        // 19 digits after the point, and 20.
        ".1234567890123456789", ".0000000000000000001", "0.0000000000000000001", ".00000000000000000001",
        "-.9007199254740992", ".9007199254740993",
        "1.7976931348623157e308", "2.2250738585072014e-308", "4.9406564584124654e-324", "1e-400", "1e400",
        "1.7976931348623157e308"}) {
    if (std::string(text) == "1e-400") continue;  // ReadNumber's own rule, above
    ExpectSameAsFromChars(text);
  }
  // The least subnormal and the least normal double spelled as plain
  // decimals: too long for the fast path.
  ExpectSameAsFromChars("0." + std::string(323, '0') + "49406564584124654");
  ExpectSameAsFromChars("0." + std::string(307, '0') + "22250738585072014");
}

// Random plain decimals of up to 20 digits, the point anywhere, both signs:
// each the double from_chars gives, bit for bit.
TEST(NumberText, ReadNumberGivesFromCharsDoublesOnRandomDecimals) {
  std::mt19937_64 random(20270105);
  for (int i = 0; i < 200000; ++i) {
    const int digits = static_cast<int>(random() % 20) + 1;
    std::string text = random() % 2 ? "-" : "";
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits) text += '.';
    ExpectSameAsFromChars(text);
    if (HasFailure()) break;
  }
}
