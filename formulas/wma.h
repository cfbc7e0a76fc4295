// The WMA indicator formula.
#ifndef WMA_FORMULAS_WMA_H_
#define WMA_FORMULAS_WMA_H_

#include <string>

#include "host/sys_funcs.h"

// One run of the formula "WMA" on the host's current bar: reads the close of
// data source 0, stores it in the series prefix + "/s_WMA,2", computes its
// weighted average over length bars (handing WeightedAverage the prefix
// prefix + "/s_WMA,1") and plots the result under "WMA" on data source 0,
// whatever it is, not-a-number included.
//
// REQUIRES: funcs is the function object of the running Execute call.
// Throws what the host's calls throw, and the standard library's errors when
// memory runs out while a name is built or the series grows.
void CalcWMA(CSysFuncBase* funcs, const std::string& prefix, double length);

#endif  // WMA_FORMULAS_WMA_H_
