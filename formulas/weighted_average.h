// The linearly weighted moving average of a series.
#ifndef WMA_FORMULAS_WEIGHTED_AVERAGE_H_
#define WMA_FORMULAS_WEIGHTED_AVERAGE_H_

#include <string>

#include "host/sys_funcs.h"
#include "runtime/numeric_series.h"

// The weighted average of series over length bars as of the host's current
// bar: the value on the current bar weighs length, the one a bar back
// length - 1, and so on; the weighted sum is divided by
// (length + 1) * length / 2. For a whole length of 1 or more that is a true
// weighted average; any other length is used as it comes, by the same steps.
//
// The passes read offsets 0 to B, B being (length - 1) + 0.5 truncated
// toward zero; a length of -0.5 or less, or not a number, makes none. Reads
// before bar 0 are served from bar 0 and recorded by series.At. A length of
// 2147483647.5 or more, for which B would reach the largest int32, makes no
// pass and yields not-a-number. Length 0 and -1 yield not-a-number too.
//
// funcs and prefix are the formula calling convention, for formulas that
// make series of their own under prefix; this one uses neither.
// Allocates nothing and throws nothing.
double WeightedAverage(CSysFuncBase* funcs, const std::string& prefix, CNumericSeries series, double length);

#endif  // WMA_FORMULAS_WEIGHTED_AVERAGE_H_
