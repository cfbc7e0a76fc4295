#include "plugin/execute.h"

#include <string>

#include "formulas/wma.h"
#include "host/sys_funcs.h"
#include "runtime/bar_count.h"

extern "C" void Execute(CQvBaseData* data) {
  if (data == nullptr) return;
  CSystemFuncs funcs(data);
  const std::int32_t barCount = BarCount(*data);
  const bool noInputs = data->Params.empty();
  // The series store writes at the current bar, so a negative bar never runs.
  for (std::int32_t bar = data->CurBar < 0 ? 0 : data->CurBar; bar < barCount; ++bar) {
    data->CurBar = bar;
    const std::string prefix;
    // A host that has emptied its inputs since the call began has no first
    // input to read: Length is 9 then too.
    CalcWMA(&funcs, prefix, noInputs || data->Params.empty() ? 9.0 : data->Params.front().Value);
    funcs.BarCheckout();
  }
}
