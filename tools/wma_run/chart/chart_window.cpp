/*
 * Turns a requested window into a half-open range of bars and words that range for a title.
 * ResolveWindow runs CheckWindow first, then tests the request against the bars at hand; dates are
 * looked up by a linear scan. Each refusal goes through Refuse, which throws, so the code after a
 * check relies on it having held.
 */
#include "tools/wma_run/chart/chart_window.h"

#include <string_view>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"

namespace {

[[noreturn]] void Refuse(const CChartWindow& window, const std::string& why) {
  throw CUsageError(window.Option + ": " + why);
}

std::string Quoted(std::string_view text) { return "'" + Printable(text) + "'"; }

// The first (or, from the end, the last) bar dated date.
std::size_t DatedBar(const CChartWindow& window, const CDateTexts& dates, const std::string& date, bool fromEnd) {
  const std::size_t bars = dates.size();
  for (std::size_t k = 0; k < bars; ++k) {
    // Counting k up in both directions avoids an unsigned index running below 0: of 5 bars, k = 0
    // from the end is bar 4.
    const std::size_t bar = fromEnd ? bars - 1 - k : k;
    if (dates[bar] == date) return bar;
  }
  Refuse(window, "no bar is dated " + Quoted(date));
}

}  // namespace

void CheckWindow(const CChartWindow& window) {
  if (window.Kind == CChartWindow::CKind::LastBars && window.LastBars == 0) {
    Refuse(window, "a window of 0 bars shows nothing");
  }
  if (window.Kind == CChartWindow::CKind::BarNumbers && window.FirstBar > window.LastBar) {
    Refuse(window, "the first bar, " + std::to_string(window.FirstBar) + ", comes after the last, " +
                       std::to_string(window.LastBar));
  }
}

CBarRange ResolveWindow(const CChartWindow& window, std::size_t bars, const CDateTexts& dates, bool hasDates) {
  // The bar number case below compares only LastBar with the count; FirstBar is in range because
  // this call has refused a reversed pair.
  CheckWindow(window);
  const std::uint64_t count = bars;
  switch (window.Kind) {
    case CChartWindow::CKind::AllBars:
      return CBarRange{0, bars};
    case CChartWindow::CKind::LastBars:
      if (window.LastBars > count) {
        Refuse(window, "the last " + std::to_string(window.LastBars) + " bars asked for, and the input has " +
                           std::to_string(bars));
      }
      // LastBars is at most bars here, so the subtraction cannot wrap: the last 250 of 5550 give
      // 5300 to 5550.
      return CBarRange{bars - static_cast<std::size_t>(window.LastBars), bars};
    case CChartWindow::CKind::BarNumbers:
      if (window.LastBar >= count) {
        Refuse(window,
               "bar " + std::to_string(window.LastBar) + " is past the input's last bar, " + std::to_string(count - 1));
      }
      return CBarRange{static_cast<std::size_t>(window.FirstBar), static_cast<std::size_t>(window.LastBar) + 1};
    case CChartWindow::CKind::Dates:
      break;
  }
  if (!hasDates) Refuse(window, "the input has no date column");
  const std::size_t first = DatedBar(window, dates, window.FirstDate, false);
  const std::size_t last = DatedBar(window, dates, window.LastDate, true);
  // Dates are compared as text for equality, never by order, so only the bar positions found can
  // show a reversed window. The same date twice selects from its first bar to its last.
  if (first > last) {
    Refuse(window, "the first bar dated " + Quoted(window.FirstDate) + " (bar " + std::to_string(first) +
                       ") comes after the last bar dated " + Quoted(window.LastDate) + " (bar " + std::to_string(last) +
                       ")");
  }
  return CBarRange{first, last + 1};
}

std::string DescribeWindow(const CBarRange& range, std::size_t bars, const CDateTexts& dates, bool hasDates) {
  // An empty run ends here as "0 bars", before End - 1 could wrap.
  if (range.Begin == 0 && range.End == bars) return std::to_string(bars) + " bars";
  std::string text =
      "bars " + std::to_string(range.Begin) + " to " + std::to_string(range.End - 1) + " of " + std::to_string(bars);
  if (hasDates) text += " (" + std::string(dates[range.Begin]) + " to " + std::string(dates[range.End - 1]) + ")";
  return text;
}
