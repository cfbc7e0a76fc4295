// The prices the tests run over, from one generator: a walk from a first
// close, a fixed rise a bar and a random step, the same on every run and
// every platform (the steps come from std::mt19937_64's own output, whose
// sequence the standard fixes, never from a distribution, whose results
// differ between standard libraries).
#ifndef WMA_TESTS_SUPPORT_PRICE_WALK_H_
#define WMA_TESTS_SUPPORT_PRICE_WALK_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "host/qv_base_data.h"

struct CPriceWalk {
  double First = 50.0;  // the close of bar 0
  double Rise = 0.0;    // added on every bar after the first
  double Step = 0.0;    // and a draw in [-Step, Step) on every bar after the first
  // When not 0, every close is a whole number divided by it (100: cents);
  // the walk itself goes on unrounded.
  double Denominator = 0.0;
  double Floor = -HUGE_VAL;  // the walk never goes below it
  std::uint64_t Seed = 1;
};

namespace price_walk {

// A draw in [-1, 1) from the 53 high bits of one output.
inline double Draw(std::mt19937_64& random) {
  return static_cast<double>(random() >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

inline double Rounded(double price, const CPriceWalk& walk) {
  return walk.Denominator != 0.0 ? std::round(price * walk.Denominator) / walk.Denominator : price;
}

}  // namespace price_walk

// count closes of walk.
inline std::vector<double> WalkCloses(std::size_t count, const CPriceWalk& walk) {
  std::mt19937_64 random(walk.Seed);
  std::vector<double> closes;
  closes.reserve(count);
  double price = std::max(walk.First, walk.Floor);
  for (std::size_t bar = 0; bar < count; ++bar) {
    if (bar > 0) price = std::max(walk.Floor, price + walk.Rise + walk.Step * price_walk::Draw(random));
    closes.push_back(price_walk::Rounded(price, walk));
  }
  return closes;
}

// count closes: first, first + 1, first + 2, ...
inline std::vector<double> RisingCloses(std::size_t count, double first) {
  CPriceWalk walk;
  walk.First = first;
  walk.Rise = 1.0;
  return WalkCloses(count, walk);
}

// Bars whose closes are WalkCloses(count, walk) and whose open, high and low
// differ from the close, so that every update of a forming bar shows the
// plug-in another close: each bar opens at the close before it (bar 0 at
// its own), its high and low reach past the open and the close by up to
// walk.Step (rounded as the closes are), its volume is 1000 + its number,
// and its date number counts on from 20200101.
inline std::vector<CBar> WalkBars(std::size_t count, const CPriceWalk& walk) {
  const std::vector<double> closes = WalkCloses(count, walk);
  std::mt19937_64 random(walk.Seed + 1);
  std::vector<CBar> bars(count);
  for (std::size_t i = 0; i < count; ++i) {
    CBar& bar = bars[i];
    bar.Date = 20200101 + static_cast<std::int32_t>(i);
    bar.Open = closes[i > 0 ? i - 1 : 0];
    bar.Close = closes[i];
    const double above = walk.Step * std::abs(price_walk::Draw(random));
    const double below = walk.Step * std::abs(price_walk::Draw(random));
    bar.High = std::max(bar.Open, price_walk::Rounded(std::max(bar.Open, bar.Close) + above, walk));
    bar.Low = std::min(bar.Open, price_walk::Rounded(std::min(bar.Open, bar.Close) - below, walk));
    bar.High = std::max(bar.High, bar.Close);
    bar.Low = std::min(bar.Low, bar.Close);
    bar.Volume = 1000.0 + static_cast<double>(i);
  }
  return bars;
}

#endif  // WMA_TESTS_SUPPORT_PRICE_WALK_H_
