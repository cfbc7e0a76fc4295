// Doubles as text and back: the shortest form that reads back to the same
// bits, the special values' spellings, and numbers read as every reader of
// them reads them.

#include "tools/wma_run/base/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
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
