// What a field's text means, case by case from the reader's documented
// rules: trimming spaces and tabs, numbers in the C form with one leading
// '+', dates that start yyyy-mm-dd or yyyymmdd, times of exactly hh:mm,
// hh:mm:ss, hhmm or hhmmss.

#include "tools/wma_run/input/field_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Runs tables of texts through Trim, ParseNumber, DateNumber and TimeNumber and compares each
// result exactly. Refusal takes two forms: ParseNumber gives an empty optional and reports through
// its flag whether the number was too large, while DateNumber and TimeNumber give 0. ParseNumber
// accepts blanks around a number, but the date and time functions refuse a leading one, so their
// callers have to trim first.
TEST(FieldText, TrimTakesSpacesAndTabsOnly) {
  const struct {
    std::string text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t \t", ""},
      {"a", "a"},
      {"  a b\t", "a b"},
      {"\ta\t b \t", "a\t b"},
      {"\ra\r", "\ra\r"},
      {"\va\n", "\va\n"},
      {std::string("\0a", 2), std::string("\0a", 2)},
  };
  // The NUL case is built with an explicit length, since a plain literal would end at the NUL and
  // test an empty text. The brackets make blanks at the ends visible in a failure.
  for (const auto& c : cases) EXPECT_EQ(Trim(c.text), c.trimmed) << "[" << c.text << "]";
}

TEST(FieldText, NumbersInTheCForm) {
  const struct {
    const char* text;
    double value;
  } good[] = {
      {"1", 1},
      {" 1 ", 1},
      {"\t2\t", 2},
      {"+1", 1},
      {"-1", -1},
      {"1.", 1},
      {".5", 0.5},
      {"+.5", 0.5},
      {"-2.5e-3", -2.5e-3},
      {"1E5", 1e5},
      {"1e+5", 1e5},
      {"00012", 12},
      {"INF", HUGE_VAL},
      {"-Infinity", -HUGE_VAL},
      {"+inf", HUGE_VAL},
      {"1e-400", 0},
  };
  for (const auto& c : good) {
    // Starts as the wrong answer, so the check below passes only when ParseNumber clears it on
    // success. 1e-400, too small for a double, also counts as success and gives 0.
    bool outOfRange = true;
    const std::optional<double> value = ParseNumber(c.text, &outOfRange);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
    EXPECT_FALSE(outOfRange) << c.text;
  }
  for (const char* text : {"nan", "NaN", "-nan", "nan(abc_1)"}) {
    const std::optional<double> value = ParseNumber(text);
    ASSERT_TRUE(value.has_value()) << text;
    // NaN compares unequal even to itself, so these texts cannot stand in the table above.
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
  // The flag tells a well-formed number beyond the range of a double from text that is no number:
  // 1e999 sets it, 1e999x does not.
  const struct {
    const char* text;
    bool outOfRange;
  } bad[] = {
      {"", false},     {"  ", false},    {"+", false},       {"++1", false},    {"+-1", false},     {"-+1", false},
      {"--1", false},  {".", false},     {"e5", false},      {"1e", false},     {"0x10", false},    {"1 0", false},
      {"1,5", false},  {"1_0", false},   {"\v1", false},     {"1\r", false},    {"infinit", false}, {"nan(", false},
      {"1e999", true}, {"-1e999", true}, {" +1e999 ", true}, {"1e999x", false},
  };
  for (const auto& c : bad) {
    // Again the opposite of what is expected, so a flag left untouched fails.
    bool outOfRange = !c.outOfRange;
    EXPECT_FALSE(ParseNumber(c.text, &outOfRange).has_value()) << c.text;
    EXPECT_EQ(outOfRange, c.outOfRange) << c.text;
  }
}

TEST(FieldText, DatesThatStartYearMonthDay) {
  // The number is year * 10000 + month * 100 + day, so 0001-01-01 gives 10101. The hyphens must be
  // both present or both absent, and other text may follow the day.
  const struct {
    const char* text;
    std::int32_t number;
  } cases[] = {
      {"2024-01-02", 20240102},
      {"20240102", 20240102},
      {"2024-01-02 09:30", 20240102},
      {"20240102T0930", 20240102},
      {"1985-01-02x", 19850102},
      {"9999-12-31", 99991231},
      {"0001-01-01", 10101},
      {"2024-1-02", 0},
      {"2024/01/02", 0},
      {"2024-0102", 0},
      {"2024-0102030", 0},
      {"2024-01-0x", 0},
      {"202401-02", 0},
      {"2024-01-0", 0},
      {"2024010", 0},
      {"", 0},
      {"abcd-ef-gh", 0},
      {"Jan 2, 1985", 0},
      {" 2024-01-02", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DateNumber(c.text), c.number) << c.text;
}

TEST(FieldText, TimesOfExactlyFourOrSixDigits) {
  // The number is hour * 10000 + minute * 100 + second, so 09:30 gives 90000 + 3000 = 93000.
  // Unlike a date, a time may have nothing after it.
  const struct {
    const char* text;
    std::int32_t number;
  } cases[] = {
      {"09:30", 93000},
      {"09:30:15", 93015},
      {"0930", 93000},
      {"093015", 93015},
      {"23:59:59", 235959},
      {"2359", 235900},
      {"9:30", 0},
      {"09:3", 0},
      {"09:30:1", 0},
      {"0930151", 0},
      {"09:3015", 0},
      {"0930:15", 0},
      {"09:30:", 0},
      {"093", 0},
      {"12:3a", 0},
      {"ab:cd", 0},
      {"", 0},
      {" 09:30", 0},
      {"093015 ", 0},
      {"09.30", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeNumber(c.text), c.number) << c.text;
}

}  // namespace
