// Which bars a chart shows: all of them, the last N, a range of bar
// numbers, or the bars from one date to another, dates matched as the
// table spells them. The table always has every bar; only the chart looks
// through the window. Values; not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_CHART_CHART_WINDOW_H_
#define WMA_TOOLS_WMA_RUN_CHART_CHART_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/wma_run/input/date_texts.h"

// Bars Begin to End - 1 of a run, by their numbers in the table.
struct CBarRange {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::size_t size() const { return End - Begin; }
};

// A window as the command line asks for it, before the bars are known.
struct CChartWindow {
  enum class CKind { AllBars, LastBars, BarNumbers, Dates };
  CKind Kind = CKind::AllBars;
  std::string Option;                       // how the command line asked, for messages ("--chart-last")
  std::uint64_t LastBars = 0;               // LastBars: how many
  std::uint64_t FirstBar = 0, LastBar = 0;  // BarNumbers: both included
  std::string FirstDate, LastDate;          // Dates: from the first bar with FirstDate to the last with LastDate
};

// Throws CUsageError, naming the option, for a window that is wrong
// whatever the bars: one of 0 bars, or bar numbers reversed.
void CheckWindow(const CChartWindow& window);

// The bars of window in a run of bars bars dated by dates (hasDates: the
// input has a date column). Throws CUsageError, naming the option, for a
// window that holds no bar, is reversed, reaches past the bars, or names a
// date that no bar has.
CBarRange ResolveWindow(const CChartWindow& window, std::size_t bars, const CDateTexts& dates, bool hasDates);

// What a chart title says of its bars: "5550 bars" for all of them, else
// "bars 5300 to 5549 of 5550", followed by " (FIRST DATE to LAST DATE)"
// when the input has dates. REQUIRES: range is all bars, or a non-empty
// part of them.
std::string DescribeWindow(const CBarRange& range, std::size_t bars, const CDateTexts& dates, bool hasDates);

#endif  // WMA_TOOLS_WMA_RUN_CHART_CHART_WINDOW_H_
