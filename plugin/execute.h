// The plug-in's entry point, the one function the library exports.
//
// The host calls Execute with its data object. Every plug-in defines it as
// one WMA_RUN_FORMULA (plugin/bar_loop.h), whose contract it is: the
// formula body on every bar from CurBar to the last, and BarCheckout after
// each. WMA's (plugin/execute.cpp) runs CalcWMA, with Length 9 when the host
// passes no input. A null data object is left alone.
//
// Execute catches nothing: what a host call throws, or lack of memory while
// the series store grows, ends the call at that bar and reaches the host.
// Calls on one data object are made one at a time.
#ifndef WMA_PLUGIN_EXECUTE_H_
#define WMA_PLUGIN_EXECUTE_H_

#include "host/qv_base_data.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* data);

#endif  // WMA_PLUGIN_EXECUTE_H_
