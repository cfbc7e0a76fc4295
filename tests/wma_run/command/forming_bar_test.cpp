// The path a forming bar takes, update by update: where its close goes, the
// extremes it has reached, its volume, and that it ends at the bar itself.

#include "tools/wma_run/command/forming_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

CBar Bar(double open, double high, double low, double close, double volume) {
  CBar bar;
  bar.Date = 20240102;
  bar.Time = 93000;
  bar.Open = open;
  bar.High = high;
  bar.Low = low;
  bar.Close = close;
  bar.Volume = volume;
  bar.OpenInterest = 77.0;
  return bar;
}

struct CState {
  double Close, High, Low, Volume;
};

std::vector<CState> Path(const CBar& bar, unsigned ticks) {
  std::vector<CState> path;
  for (unsigned tick = 1; tick <= ticks; ++tick) {
    const CBar forming = FormingBar(bar, tick, ticks);
    EXPECT_EQ(forming.Date, bar.Date);
    EXPECT_EQ(forming.Time, bar.Time);
    EXPECT_EQ(forming.Open, bar.Open);
    EXPECT_EQ(forming.OpenInterest, bar.OpenInterest);
    path.push_back({forming.Close, forming.High, forming.Low, forming.Volume});
  }
  return path;
}

void ExpectPath(const std::vector<CState>& path, const std::vector<CState>& expected) {
  ASSERT_EQ(path.size(), expected.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    SCOPED_TRACE("update " + std::to_string(i + 1));
    EXPECT_EQ(path[i].Close, expected[i].Close);
    EXPECT_EQ(path[i].High, expected[i].High);
    EXPECT_EQ(path[i].Low, expected[i].Low);
    EXPECT_EQ(path[i].Volume, expected[i].Volume);
  }
}

// A bar that closes above its open dips to its low first; one that closes
// below its open reaches its high first.
TEST(FormingBar, TheCloseRunsOpenFirstExtremeSecondExtremeThenToTheClose) {
  const CBar rising = Bar(10, 14, 8, 12, 800);
  ExpectPath(Path(rising, 1), {{12, 14, 8, 800}});
  ExpectPath(Path(rising, 2), {{10, 10, 10, 400}, {12, 14, 8, 800}});
  ExpectPath(Path(rising, 3), {{10, 10, 10, 800.0 / 3}, {8, 10, 8, 1600.0 / 3}, {12, 14, 8, 800}});
  ExpectPath(Path(rising, 4), {{10, 10, 10, 200}, {8, 10, 8, 400}, {14, 14, 8, 600}, {12, 14, 8, 800}});
  ExpectPath(Path(rising, 6), {{10, 10, 10, 800.0 / 6},
                               {8, 10, 8, 1600.0 / 6},
                               {14, 14, 8, 400},
                               {14 + (12 - 14) * (1.0 / 3), 14, 8, 3200.0 / 6},
                               {14 + (12 - 14) * (2.0 / 3), 14, 8, 4000.0 / 6},
                               {12, 14, 8, 800}});

  const CBar falling = Bar(10, 14, 8, 9, 600);
  ExpectPath(Path(falling, 3), {{10, 10, 10, 200}, {14, 14, 10, 400}, {9, 14, 8, 600}});
  ExpectPath(Path(falling, 5), {{10, 10, 10, 120}, {14, 14, 10, 240}, {8, 14, 8, 360}, {8.5, 14, 8, 480},
                                {9, 14, 8, 600}});
}

TEST(FormingBar, TheLastUpdateIsTheBarItselfWhateverItsPrices) {
  const CBar bars[] = {Bar(10, 14, 8, 12, 800), Bar(5, 5, 5, 5, 0), Bar(3, 2, 4, 9, 1e9),
                       Bar(1, 1, 1, std::numeric_limits<double>::quiet_NaN(), 7)};
  for (const CBar& bar : bars) {
    for (unsigned ticks : {1u, 2u, 3u, 4u, 7u, 1000u}) {
      const CBar last = FormingBar(bar, ticks, ticks);
      EXPECT_EQ(std::memcmp(&last, &bar, sizeof bar), 0) << ticks << " updates";
    }
  }
}

// Bad data (a close outside the high and low) still gives extremes that
// contain every close the path has shown.
TEST(FormingBar, TheExtremesHoldEveryCloseShownSoFar) {
  const CBar odd = Bar(3, 2, 4, 9, 100);
  const unsigned ticks = 9;
  double highest = odd.Open;
  double lowest = odd.Open;
  for (unsigned tick = 1; tick < ticks; ++tick) {
    const CBar forming = FormingBar(odd, tick, ticks);
    highest = std::max(highest, forming.Close);
    lowest = std::min(lowest, forming.Close);
    EXPECT_EQ(forming.High, highest) << tick;
    EXPECT_EQ(forming.Low, lowest) << tick;
  }
}

}  // namespace
