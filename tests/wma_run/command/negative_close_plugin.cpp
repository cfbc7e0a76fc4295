// A plug-in that plots each bar's close and whose Execute throws once the
// last bar closes below zero: a run fails when a row of the test's choosing
// comes, after the calls before it have been answered.
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* data) {
  if (data == nullptr || data->DataSources == nullptr || data->DataSources[0].Records.empty()) return;
  const std::vector<CBar>& bars = data->DataSources[0].Records.front().Bars;
  if (!bars.empty() && bars.back().Close < 0.0) throw std::runtime_error("test plug-in: a close below zero");
  CSystemFuncs funcs(data);
  for (std::int32_t bar = data->CurBar < 0 ? 0 : data->CurBar; static_cast<std::size_t>(bar) < bars.size(); ++bar) {
    data->CurBar = bar;
    funcs.PlotNumeric("Close", bars[static_cast<std::size_t>(bar)].Close, 0.0, 0, 0);
    funcs.BarCheckout();
  }
}
