// A plug-in that plots every field of each bar the host hands it, each under
// its own name (Date, Time, Open, High, Low, Close, Volume), so that the
// runner's table shows exactly what the reader put into the bars.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/qv_base_data.h"
#include "host/sys_funcs.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* data) {
  if (data == nullptr || data->DataSources == nullptr || data->DataSources[0].Records.empty()) return;
  const std::vector<CBar>& bars = data->DataSources[0].Records.front().Bars;
  CSystemFuncs funcs(data);
  for (std::int32_t bar = data->CurBar < 0 ? 0 : data->CurBar; static_cast<std::size_t>(bar) < bars.size(); ++bar) {
    data->CurBar = bar;
    const CBar& fields = bars[static_cast<std::size_t>(bar)];
    funcs.PlotNumeric("Date", static_cast<double>(fields.Date), 0.0, 0, 0);
    funcs.PlotNumeric("Time", static_cast<double>(fields.Time), 0.0, 0, 0);
    funcs.PlotNumeric("Open", fields.Open, 0.0, 0, 0);
    funcs.PlotNumeric("High", fields.High, 0.0, 0, 0);
    funcs.PlotNumeric("Low", fields.Low, 0.0, 0, 0);
    funcs.PlotNumeric("Close", fields.Close, 0.0, 0, 0);
    funcs.PlotNumeric("Volume", fields.Volume, 0.0, 0, 0);
    funcs.BarCheckout();
  }
}
