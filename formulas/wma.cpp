#include "formulas/wma.h"

#include <cstddef>

#include "formulas/weighted_average.h"
#include "runtime/bar_offset_calls.h"
#include "runtime/numeric_series.h"

namespace {

std::string PrefixedName(const std::string& prefix, const char* own, std::size_t size) {
  std::string name;
  name.reserve(prefix.size() + size);
  name.append(prefix).append(own, size);
  return name;
}

// The prefix, then a generated name's own part. With the empty prefix that
// Execute passes, the name is built in place, in the string's own buffer.
template <std::size_t Size>
inline std::string GeneratedName(const std::string& prefix, const char (&own)[Size]) {
  if (prefix.empty()) return std::string(own, Size - 1);
  return PrefixedName(prefix, own, Size - 1);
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
