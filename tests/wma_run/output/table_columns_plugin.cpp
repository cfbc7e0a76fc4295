// A plug-in that plots three lines on a pattern of its own, for the
// table's columns: "Zed" on every bar (twice on every fourth, the second
// plot standing), one named with a separator and quotes on odd bars, "Alpha" from bar 2 on, each bar
// plotting in the reverse of the order the lines were first plotted. The
// values are the spellings a number can take.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"
#include "plugin/export.h"

namespace {

double Special(std::int32_t bar) {
  const double values[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           0.1,
                           1.0 / 3.0,
                           1e15,
                           1e16,
                           123456789012345680.0,
                           1e-5,
                           0.0001,
                           -1.5,
                           100.0,
                           2.2250738585072014e-308};
  return values[static_cast<std::size_t>(bar) % (sizeof values / sizeof values[0])];
}

}  // namespace

extern "C" WMA_EXPORT void Execute(CQvBaseData* data) {
  CSystemFuncs funcs(data);
  const auto bars = static_cast<std::int32_t>(data->DataSources[0].Records[0].Bars.size());
  for (std::int32_t bar = data->CurBar < 0 ? 0 : data->CurBar; bar < bars; ++bar) {
    data->CurBar = bar;
    const double close = funcs.Close();
    if (bar >= 2) funcs.PlotNumeric("Alpha", Special(bar), 0.0, -1, 0);
    if (bar % 2 == 1) funcs.PlotNumeric("Mid, \"m\"", -close, 0.0, -1, 0);
    if (bar % 4 == 3) funcs.PlotNumeric("Zed", 12345.0, 0.0, -1, 0);
    funcs.PlotNumeric("Zed", close / 7.0, 0.0, -1, 0);
    funcs.BarCheckout();
  }
}
