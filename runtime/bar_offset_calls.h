// Host calls made on an earlier bar or another data source.
//
// Each adapter points the host data object at a data source and at the bar
// barsAgo bars before CurBar, makes exactly one host call and puts CurBar
// back, also when the host call throws. A request that reaches before bar 0
// is made on bar 0 and, once the host call has returned, recorded by the
// look-back rule. DataIndex keeps the data source of the latest adapter call.
//
// funcs is the function object Execute made; an object of another class, or
// one without a data object, gets no host call, changes nothing and yields
// InvalidValue. Exceptions from the host call pass to the caller.
// REQUIRES: CurBar minus barsAgo lies within the int32 range (a value beyond
// it is taken as the nearest bar within it).
#ifndef WMA_RUNTIME_BAR_OFFSET_CALLS_H_
#define WMA_RUNTIME_BAR_OFFSET_CALLS_H_

#include <cstdint>
#include <string>

#include "host/sys_funcs.h"

// The close of the bar barsAgo bars back on data source source.
double CloseAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo);

// Plots value under name on the bar barsAgo bars back on data source
// source; second, a and b reach the host's PlotNumeric unchanged. Returns
// what PlotNumeric returns.
double PlotNumericAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo, const std::string& name,
                     double value, double second, std::int32_t a, std::int32_t b);

#endif  // WMA_RUNTIME_BAR_OFFSET_CALLS_H_
