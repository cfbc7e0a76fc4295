#include "tools/wma_run/command/forming_bar.h"

#include <algorithm>

namespace {

// The close after update tick of a path of ticks updates, the last one
// excluded (the last update is the bar itself).
double PathClose(const CBar& bar, unsigned tick, unsigned ticks) {
  const bool fallsBack = bar.Close < bar.Open;
  const double first = fallsBack ? bar.High : bar.Low;
  const double second = fallsBack ? bar.Low : bar.High;
  if (tick == 1) return bar.Open;
  if (tick == 2) return first;
  if (tick == 3) return second;
  // Steps 4 .. ticks-1 share the way from the second extreme to the close.
  const double fraction = static_cast<double>(tick - 3) / static_cast<double>(ticks - 3);
  return second + (bar.Close - second) * fraction;
}

}  // namespace

CBar FormingBar(const CBar& bar, unsigned tick, unsigned ticks) {
  if (tick >= ticks) return bar;
  CBar forming = bar;
  forming.Close = PathClose(bar, tick, ticks);
  // The steps after the second extreme run straight towards the close, so
  // the extremes so far are among the open, the points passed and the
  // close now.
  forming.High = forming.Low = bar.Open;
  for (unsigned step = 2; step <= std::min(tick, 3u); ++step) {
    forming.High = std::max(forming.High, PathClose(bar, step, ticks));
    forming.Low = std::min(forming.Low, PathClose(bar, step, ticks));
  }
  forming.High = std::max(forming.High, forming.Close);
  forming.Low = std::min(forming.Low, forming.Close);
  forming.Volume = bar.Volume * static_cast<double>(tick) / static_cast<double>(ticks);
  return forming;
}
