#include "plugin/execute.h"

#include "formulas/wma.h"
#include "plugin/bar_loop.h"

extern "C" void Execute(CQvBaseData* data) { WMA_RUN_FORMULA(data, CalcWMA, 9.0); }
