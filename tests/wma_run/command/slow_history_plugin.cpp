// A plug-in whose call that starts at bar 0 (a followed run's history
// call) takes two seconds before it plots each close: long enough for a
// test to signal the run while its history is being answered.
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* data) {
  if (data == nullptr || data->DataSources == nullptr || data->DataSources[0].Records.empty()) return;
  const std::vector<CBar>& bars = data->DataSources[0].Records.front().Bars;
  if (data->CurBar <= 0) std::this_thread::sleep_for(std::chrono::seconds(2));
  CSystemFuncs funcs(data);
  for (std::int32_t bar = data->CurBar < 0 ? 0 : data->CurBar; static_cast<std::size_t>(bar) < bars.size(); ++bar) {
    data->CurBar = bar;
    funcs.PlotNumeric("Close", bars[static_cast<std::size_t>(bar)].Close, 0.0, 0, 0);
    funcs.BarCheckout();
  }
}
