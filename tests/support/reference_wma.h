// An independent, plain computation of the weighted moving average over an
// array of closes, for checking the plug-in bit for bit. It shares no code
// with the plug-in: no host, no series store, no look-back bookkeeping.
// The checks every plug-in's tests share are in plugin_checks.h.
#ifndef WMA_TESTS_SUPPORT_REFERENCE_WMA_H_
#define WMA_TESTS_SUPPORT_REFERENCE_WMA_H_

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/plugin_checks.h"

namespace reference {

// The largest offset read for length, as a 64-bit number; -1 when no pass
// is made. Only meaningful for lengths below 2147483647.5.
inline std::int64_t Bound(double length) {
  const double half = (length - 1.0) + 0.5;
  if (std::isnan(half) || half <= -1.0) return -1;
  return static_cast<std::int64_t>(std::trunc(half));
}

// The weighted average of closes as of bar, reads before bar 0 taken from
// bar 0: sum of (length - i) * closes[bar - i], newest first, divided by
// ((length + 1) * length) / 2.
inline double WeightedAverage(const std::vector<double>& closes, std::size_t bar, double length) {
  if ((length - 1.0) + 0.5 >= 2147483647.0) return std::numeric_limits<double>::quiet_NaN();
  const std::int64_t bound = Bound(length);
  double sum = 0.0;
  for (std::int64_t i = 0; i <= bound; ++i) {
    const std::int64_t position = static_cast<std::int64_t>(bar) - i;
    const double value = closes[static_cast<std::size_t>(position < 0 ? 0 : position)];
    sum = (length - static_cast<double>(i)) * value + sum;
  }
  return sum / (((length + 1.0) * length) / 2.0);
}

// The most bars before bar 0 that the average reads on bars first to last.
inline std::int64_t LookBack(std::size_t first, double length) {
  if ((length - 1.0) + 0.5 >= 2147483647.0) return 0;
  const std::int64_t reach = Bound(length) - static_cast<std::int64_t>(first);
  return reach > 0 ? reach : 0;
}

}  // namespace reference

#endif  // WMA_TESTS_SUPPORT_REFERENCE_WMA_H_
