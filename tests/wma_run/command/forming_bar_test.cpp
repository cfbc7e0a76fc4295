// The path a forming bar takes, update by update: where its close goes, the
// extremes it has reached, its volume, and that it ends at the bar itself.

#include "tools/wma_run/command/forming_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
  ExpectPath(Path(falling, 5),
             {{10, 10, 10, 120}, {14, 14, 10, 240}, {8, 14, 8, 360}, {8.5, 14, 8, 480}, {9, 14, 8, 600}});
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

// The largest count of updates the command line takes: the path, the
// extremes and the volume hold at its first and last updates as at any
// count, the steps counted from the second extreme without wrapping.
TEST(FormingBar, HoldsForTheLargestCountOfUpdates) {
  constexpr unsigned Top = std::numeric_limits<unsigned>::max();
  const CBar rising = Bar(10, 14, 8, 12, 1e9);  // low 8 first, then high 14, then down to 12
  // Step k of the Top - 3 even steps from 14 to 12, counted in 64 bits.
  const auto step = [](std::uint64_t k) { return 14.0 - 2.0 * static_cast<double>(k) / double{Top - 3}; };
  const auto volume = [](std::uint64_t tick) { return 1e9 * static_cast<double>(tick) / double{Top}; };
  struct Case {
    unsigned Tick;
    double Close, High, Low;
  };
  for (const Case& c :
       {Case{1, 10, 10, 10}, Case{2, 8, 10, 8}, Case{3, 14, 14, 8}, Case{4, step(1), 14, 8}, Case{5, step(2), 14, 8},
        Case{Top / 2, step(Top / 2 - 3), 14, 8}, Case{Top - 2, step(std::uint64_t{Top} - 5), 14, 8},
        Case{Top - 1, step(std::uint64_t{Top} - 4), 14, 8}}) {
    SCOPED_TRACE("update " + std::to_string(c.Tick));
    const CBar forming = FormingBar(rising, c.Tick, Top);
    EXPECT_DOUBLE_EQ(forming.Close, c.Close);
    EXPECT_EQ(forming.High, c.High);
    EXPECT_EQ(forming.Low, c.Low);
    EXPECT_DOUBLE_EQ(forming.Volume, volume(c.Tick));
    EXPECT_LT(forming.Volume, rising.Volume);
  }
  // The steps still move towards the close, and the volume still grows, at
  // the very end.
  EXPECT_GT(FormingBar(rising, Top - 2, Top).Close, FormingBar(rising, Top - 1, Top).Close);
  EXPECT_LT(FormingBar(rising, Top - 2, Top).Volume, FormingBar(rising, Top - 1, Top).Volume);
  const CBar last = FormingBar(rising, Top, Top);
  EXPECT_EQ(std::memcmp(&last, &rising, sizeof rising), 0);
}

}  // namespace
