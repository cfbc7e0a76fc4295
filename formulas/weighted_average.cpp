#include "formulas/weighted_average.h"

#include <cstdint>
#include <limits>

double WeightedAverage(CSysFuncBase* /*funcs*/, const std::string& /*prefix*/, CNumericSeries series, double length) {
  const double half = (length - 1.0) + 0.5;
  // From here the counter would have to pass the largest int32 to end.
  if (half >= 2147483647.0) return std::numeric_limits<double>::quiet_NaN();

  double sum = 0.0;
  // The passes read offsets 0 to B, B being half truncated toward zero. B
  // is 0 or more exactly when half is above -1; below that, and for
  // not-a-number, no pass is made.
  if (half > -1.0) {
    // The first pass needs no test. After a pass the counter is a whole
    // number of 1 or more, which is at most B exactly when it is at most
    // half. It runs both as an int32 (the offset read) and as a double (for
    // the weight and the test); both hold the same whole number.
    double counter = 0.0;
    std::int32_t i = 0;
    do {
      const double weight = length - counter;
      const double value = series.At(i);
      sum = weight * value + sum;
      ++i;
      counter += 1.0;
    } while (counter <= half);
  }
  const double divisor = ((length + 1.0) * length) / 2.0;
  return sum / divisor;
}
