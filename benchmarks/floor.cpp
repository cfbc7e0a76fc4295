// In a translation unit of its own, so that the benchmark cannot fold the
// work away.
#include "benchmarks/floor.h"

#include <cmath>

void FloorWeightedAverages(const double* closes, std::int32_t count, double length, double* out) {
  const double half = (length - 1.0) + 0.5;
  const std::int32_t bound = std::isnan(half) || half <= -2147483649.0 ? -1 : static_cast<std::int32_t>(half);
  for (std::int32_t bar = 0; bar < count; ++bar) {
    double sum = 0.0;
    for (std::int32_t i = 0; i <= bound; ++i) {
      const std::int32_t position = bar - i;
      sum = (length - static_cast<double>(i)) * closes[position < 0 ? 0 : position] + sum;
    }
    out[bar] = sum / (((length + 1.0) * length) / 2.0);
  }
}
