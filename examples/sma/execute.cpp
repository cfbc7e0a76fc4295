#include "plugin/execute.h"

#include "examples/sma/sma.h"
#include "plugin/bar_loop.h"

extern "C" void Execute(CQvBaseData* data) { WMA_RUN_FORMULA(data, CalcSMA, 9.0); }
