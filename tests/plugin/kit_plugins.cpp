// The kit's rows: each formula plug-in of the build and its plain model.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/plugin_kit.h"
#include "tests/support/reference_wma.h"

namespace {

// SMA's documented rule, as plain arithmetic: B is (input - 1) + 0.5
// truncated toward zero; the sum of the closes 0 to B bars ago, newest
// first, over B + 1; not-a-number where no pass is made (B below 0, not a
// number, or 2147483647 and above).
std::int64_t SmaBound(double input) {
  const double half = (input - 1.0) + 0.5;
  if (std::isnan(half) || half <= -1.0 || half >= 2147483647.0) return -1;
  return static_cast<std::int64_t>(std::trunc(half));
}

double PlainSum(const std::vector<double>& stored, std::size_t bar, double input) {
  const std::int64_t bound = SmaBound(input);
  if (bound < 0) return std::numeric_limits<double>::quiet_NaN();
  double sum = 0.0;
  for (std::int64_t i = 0; i <= bound; ++i) {
    const std::int64_t position = static_cast<std::int64_t>(bar) - i;
    sum += stored[static_cast<std::size_t>(position < 0 ? 0 : position)];
  }
  return sum / static_cast<double>(bound + 1);
}

std::int64_t SmaLookBack(std::size_t first, double input) {
  const std::int64_t reach = SmaBound(input) - static_cast<std::int64_t>(first);
  return reach > 0 ? reach : 0;
}

}  // namespace

const std::vector<CKitPlugin>& KitPlugins() {
  static const std::vector<CKitPlugin> rows = {
      {"WMA", "WMA", {"/s_WMA,2"}, 9.0, reference::WeightedAverage, reference::LookBack},
      {"SMA", "SMA", {"/s_SMA,1"}, 9.0, PlainSum, SmaLookBack},
  };
  return rows;
}
