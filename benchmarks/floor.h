// The arithmetic floor of the weighted moving average: the same passes, in
// the same order, over a plain array of closes, with no host, no series
// store and no look-back bookkeeping. What Execute costs beyond this is the
// plug-in's overhead.
#ifndef WMA_BENCHMARKS_FLOOR_H_
#define WMA_BENCHMARKS_FLOOR_H_

#include <cstdint>

// Writes the weighted average of every bar of closes[0..count) into out,
// reads before bar 0 served from bar 0.
// REQUIRES: length < 2147483647.5.
void FloorWeightedAverages(const double* closes, std::int32_t count, double length, double* out);

#endif  // WMA_BENCHMARKS_FLOOR_H_
