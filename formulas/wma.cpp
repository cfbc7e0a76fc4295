#include "formulas/wma.h"

#include <cstddef>

#include "formulas/weighted_average.h"
#include "runtime/bar_offset_calls.h"
#include "runtime/numeric_series.h"

namespace {

// The prefix, then a generated name's own part. Built in place when the
// prefix is empty, as Execute passes it: the name then fits the string's own
// buffer, and nothing is copied twice.
template <std::size_t Size>
std::string GeneratedName(const std::string& prefix, const char (&own)[Size]) {
  if (prefix.empty()) return std::string(own, Size - 1);
  std::string name;
  name.reserve(prefix.size() + Size - 1);
  name.append(prefix).append(own, Size - 1);
  return name;
}

}  // namespace

void CalcWMA(CSysFuncBase* funcs, const std::string& prefix, double length) {
  const double close = CloseAt(funcs, 0, 0);

  const std::string seriesName = GeneratedName(prefix, "/s_WMA,2");
  const std::string callName = GeneratedName(prefix, "/s_WMA,1");
  const std::string plotName = "WMA";

  CQvBaseData* data = funcs->GetData();
  const CNumericSeries closes(close, seriesName, data, false);
  const double average = WeightedAverage(funcs, callName, closes, length);
  PlotNumericAt(funcs, 0, 0, plotName, average, 0.0, -1, 0);
}
