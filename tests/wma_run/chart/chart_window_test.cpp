// The chart's window: which bars each kind of window picks out of dated
// bars (repeated dates, intraday "DATE TIME" texts), which windows are
// refused and what the refusal says, and the words the title gives them.

#include "tools/wma_run/chart/chart_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/wma_run/base/errors.h"

namespace {

// Texts are appended in bar order, so the text at index i belongs to bar i, counted from 0.
CDateTexts Dates(const std::vector<std::string>& texts) {
  CDateTexts dates;
  for (const std::string& text : texts) dates.Append(text);
  return dates;
}

// Eight bars: two days of intraday bars, then daily ones, a date repeated.
const std::vector<std::string> Days = {"2024-01-02 09:30", "2024-01-02 16:00", "2024-01-03 09:30", "2024-01-03 16:00",
                                       "2024-01-04",       "2024-01-05",       "2024-01-05",       "2024-01-08"};

// The count isn't checked here, so the refusal cases can build windows of 0 or 9 bars. Option
// matters because each refusal message begins with it.
CChartWindow Last(std::uint64_t count) {
  CChartWindow window;
  window.Kind = CChartWindow::CKind::LastBars;
  window.Option = "--chart-last";
  window.LastBars = count;
  return window;
}

// Both numbers count from 0 and both bars are included, while the resolved range excludes its End:
// 2 to 4 resolves to Begin 2, End 5.
CChartWindow Numbers(std::uint64_t first, std::uint64_t last) {
  CChartWindow window;
  window.Kind = CChartWindow::CKind::BarNumbers;
  window.Option = "--chart-bars";
  window.FirstBar = first;
  window.LastBar = last;
  return window;
}

// Each text must equal a bar's whole text. "2024-01-02" alone finds nothing in Days, where that
// day's bars also carry a time.
CChartWindow Between(const std::string& first, const std::string& last) {
  CChartWindow window;
  window.Kind = CChartWindow::CKind::Dates;
  window.Option = "--chart-dates";
  window.FirstDate = first;
  window.LastDate = last;
  return window;
}

TEST(ChartWindow, PicksTheBarsAsked) {
  struct Case {
    const char* what;
    CChartWindow window;
    std::size_t begin, end;
  };
  // Expected ends are one past the last bar shown. The last three of 8 begin at 8 - 3 = 5;
  // "2024-01-05" stands at bars 5 and 6, which gives 5 to 7.
  const std::vector<Case> cases = {
      {"all bars", CChartWindow{}, 0, 8},
      {"the last three", Last(3), 5, 8},
      {"the last of them all", Last(8), 0, 8},
      {"bars 2 to 4, both included", Numbers(2, 4), 2, 5},
      {"one bar", Numbers(7, 7), 7, 8},
      {"a repeated date: from its first bar to its last", Between("2024-01-05", "2024-01-05"), 5, 7},
      {"intraday stamps, matched whole", Between("2024-01-02 16:00", "2024-01-03 16:00"), 1, 4},
      {"from the first bar of a date to the last of another", Between("2024-01-04", "2024-01-08"), 4, 8},
  };
  const CDateTexts dates = Dates(Days);
  for (const Case& c : cases) {
    // The count of 8 has to match the number of texts in Days; change both together.
    const CBarRange range = ResolveWindow(c.window, 8, dates, true);
    EXPECT_EQ(range.Begin, c.begin) << c.what;
    EXPECT_EQ(range.End, c.end) << c.what;
  }
}

TEST(ChartWindow, RefusesWindowsThatShowNothingOrLeaveTheBars) {
  struct Case {
    CChartWindow window;
    bool hasDates;
    const char* message;
  };
  // Limits are tried from both sides: Last(8) is accepted above and Last(9) refused here, and bar
  // 7 is the highest number allowed. When both numbers are too high, as in 9 to 12, the message
  // names the last one.
  const std::vector<Case> cases = {
      {Last(0), true, "--chart-last: a window of 0 bars shows nothing"},
      {Last(9), true, "--chart-last: the last 9 bars asked for, and the input has 8"},
      {Numbers(5, 4), true, "--chart-bars: the first bar, 5, comes after the last, 4"},
      {Numbers(3, 8), true, "--chart-bars: bar 8 is past the input's last bar, 7"},
      {Numbers(9, 12), true, "--chart-bars: bar 12 is past the input's last bar, 7"},
      {Between("2024-01-02", "2024-01-08"), true, "--chart-dates: no bar is dated '2024-01-02'"},
      {Between("2024-01-04", "2024-01-09"), true, "--chart-dates: no bar is dated '2024-01-09'"},
      {Between("2024-01-08", "2024-01-04"), true,
       "--chart-dates: the first bar dated '2024-01-08' (bar 7) comes after the last bar dated '2024-01-04' (bar 4)"},
      {Between("1", "2"), false, "--chart-dates: the input has no date column"},
  };
  const CDateTexts dates = Dates(Days);
  for (const Case& c : cases) {
    try {
      // The same dates are passed in every case, so the "no date column" refusal comes from the
      // false flag and not from missing texts.
      ResolveWindow(c.window, 8, dates, c.hasDates);
      // Reached only if nothing was thrown. It records a failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CUsageError& error) {
      // The whole message is compared, so any change to its wording must be made in the table too.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ChartWindow, TitleNamesTheWindow) {
  const CDateTexts dates = Dates(Days);
  // A range that covers every bar is described by the count alone, even though dates are
  // available.
  EXPECT_EQ(DescribeWindow(CBarRange{0, 8}, 8, dates, true), "8 bars");
  // The range's End of 4 is shown as bar 3, the last one included, and the dates are those of bars
  // 1 and 3.
  EXPECT_EQ(DescribeWindow(CBarRange{1, 4}, 8, dates, true), "bars 1 to 3 of 8 (2024-01-02 16:00 to 2024-01-03 16:00)");
  // With the flag false the title leaves out the part in brackets, though eight texts are passed.
  EXPECT_EQ(DescribeWindow(CBarRange{5, 8}, 8, Dates(std::vector<std::string>(8)), false), "bars 5 to 7 of 8");
}

}  // namespace
