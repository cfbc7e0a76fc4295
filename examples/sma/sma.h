// The SMA indicator formula: the simple moving average of the close.
#ifndef WMA_EXAMPLES_SMA_SMA_H_
#define WMA_EXAMPLES_SMA_SMA_H_

#include <string>

#include "host/sys_funcs.h"

// One run of the formula "SMA" on the host's current bar: reads the close of
// data source 0, stores it in the series prefix + "/s_SMA,1", and plots
// under "SMA" on data source 0 the mean of the closes 0 to B bars ago, read
// back through that series, B being (length - 1) + 0.5 truncated toward
// zero: their sum, newest first, divided by B + 1. Reads before bar 0 are
// served from bar 0 and recorded by the look-back rule. A length that makes
// no pass (-0.5 or less, not a number, or 2147483647.5 or more) plots
// not-a-number.
//
// REQUIRES: funcs is the function object of the running Execute call.
// Throws what the host's calls throw, and the standard library's errors when
// memory runs out while the name is built or the series grows.
void CalcSMA(CSysFuncBase* funcs, const std::string& prefix, double length);

#endif  // WMA_EXAMPLES_SMA_SMA_H_
