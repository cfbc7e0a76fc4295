#include "formulas/weighted_average.h"

#include <cstdint>
#include <limits>

namespace {

// (length - 1) + 0.5 truncated toward zero, for every double: not-a-number
// and values below the int32 range give the smallest int32 (no pass).
// REQUIRES: half < 2147483647, the largest int32.
std::int32_t Bound(double half) {
  if (!(half > -2147483649.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(half);
}

}  // namespace

double WeightedAverage(CSysFuncBase* /*funcs*/, const std::string& /*prefix*/, CNumericSeries series, double length) {
  const double half = (length - 1.0) + 0.5;
  // From here the counter would have to pass the largest int32 to end.
  if (half >= 2147483647.0) return std::numeric_limits<double>::quiet_NaN();
  const std::int32_t bound = Bound(half);

  // The counter runs both as an int32 (the offset read) and as a double
  // (for the weight); both hold the same whole number.
  double sum = 0.0;
  double counter = 0.0;
  for (std::int32_t i = 0; i <= bound; ++i, counter += 1.0) {
    const double weight = length - counter;
    const double value = series.At(i);
    sum = weight * value + sum;
  }
  const double divisor = ((length + 1.0) * length) / 2.0;
  return sum / divisor;
}
