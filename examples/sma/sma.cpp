#include "examples/sma/sma.h"

#include <cstdint>
#include <limits>

#include "runtime/bar_offset_calls.h"
#include "runtime/generated_names.h"
#include "runtime/numeric_series.h"

namespace {

double SimpleAverage(const CNumericSeries& closes, double length) {
  const double half = (length - 1.0) + 0.5;
  // No pass below B = 0, for not-a-number, or where B would reach the
  // largest int32 and the counter could not pass it.
  if (!(half > -1.0) || half >= 2147483647.0) return std::numeric_limits<double>::quiet_NaN();
  const auto bound = static_cast<std::int32_t>(half);
  double sum = 0.0;
  for (std::int32_t i = 0; i <= bound; ++i) sum = sum + closes.At(i);
  return sum / (static_cast<double>(bound) + 1.0);
}

}  // namespace

void CalcSMA(CSysFuncBase* funcs, const std::string& prefix, double length) {
  const double close = CloseAt(funcs, 0, 0);
  const CNumericSeries closes(close, GeneratedName(prefix, "/s_SMA,1"), funcs->GetData(), false);
  PlotNumericAt(funcs, 0, 0, "SMA", SimpleAverage(closes, length), 0.0, -1, 0);
}
