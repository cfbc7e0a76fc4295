// The plug-in's entry point, the one function the library exports.
//
// The host calls Execute with its data object. One call runs the WMA formula
// on every bar from CurBar (from bar 0 when CurBar is negative) to the last
// bar of data source 0, in rising order: it sets CurBar to the bar, runs the
// formula, and tells the host the bar is done. Length is 9 when Params is
// empty as the call begins, else the first input's value, read anew on
// every bar (9 on a bar where the host has emptied Params since). On return
// CurBar holds the last bar run; when no bar ran it is as the host left it.
// A null data object is left alone.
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
