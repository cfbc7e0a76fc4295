#include "formulas/wma.h"

#include "runtime/generated_names.h"
#include "formulas/weighted_average.h"
#include "runtime/bar_offset_calls.h"
#include "runtime/numeric_series.h"

void CalcWMA(CSysFuncBase* funcs, const std::string& prefix, double length) {
  const double close = CloseAt(funcs, 0, 0);

  const std::string seriesName = GeneratedName(prefix, "/s_WMA,2");
  const std::string callName = GeneratedName(prefix, "/s_WMA,1");
  const std::string plotName = "WMA";

  CQvBaseData* data = funcs->GetData();
  const CNumericSeries closes(close, seriesName, data, false);
  // Offset 0 is the close stored just above; length 3 weighs offsets 0 to 2 by 3, 2, 1 and divides
  // by 6.
  const double average = WeightedAverage(funcs, callName, closes, length);
  PlotNumericAt(funcs, 0, 0, plotName, average, 0.0, -1, 0);
}
