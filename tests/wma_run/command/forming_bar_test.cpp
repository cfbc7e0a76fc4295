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

#include "tools/wma_run/command/run.h"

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

// Bars where a comparison of the path turns on an equality: a close equal
// to the open (not below it, so the low comes first), an open at the high
// or the low, a close at an extreme, a bar of one price. Each path is
// written out from the rules above, for 1, 2, 3, 4 and 7 updates; 7 has
// steps at a quarter, a half and three quarters of the way from the second
// extreme to the close.
struct CEdgePath {
  const char* Name;
  CBar Bar;
  unsigned Ticks;
  std::vector<CState> Expected;
};

const std::vector<CEdgePath>& EdgePaths() {
  static const std::vector<CEdgePath> paths = [] {
    const CBar closesAtOpen = Bar(10, 12, 8, 10, 700);
    const CBar opensAtHighFalls = Bar(12, 12, 8, 9, 700);
    const CBar opensAtLowRises = Bar(8, 12, 8, 11, 700);
    const CBar closesAtHigh = Bar(10, 12, 8, 12, 700);
    const CBar closesAtLow = Bar(10, 12, 8, 8, 700);
    const CBar onePrice = Bar(5, 5, 5, 5, 700);
    const CBar opensAndClosesAtLow = Bar(8, 12, 8, 8, 700);
    return std::vector<CEdgePath>{
        {"close at the open", closesAtOpen, 1, {{10, 12, 8, 700}}},
        {"close at the open", closesAtOpen, 2, {{10, 10, 10, 350}, {10, 12, 8, 700}}},
        {"close at the open", closesAtOpen, 3, {{10, 10, 10, 700.0 / 3}, {8, 10, 8, 1400.0 / 3}, {10, 12, 8, 700}}},
        {"close at the open",
         closesAtOpen,
         4,
         {{10, 10, 10, 175}, {8, 10, 8, 350}, {12, 12, 8, 525}, {10, 12, 8, 700}}},
        {"close at the open",
         closesAtOpen,
         7,
         {{10, 10, 10, 100},
          {8, 10, 8, 200},
          {12, 12, 8, 300},
          {11.5, 12, 8, 400},
          {11, 12, 8, 500},
          {10.5, 12, 8, 600},
          {10, 12, 8, 700}}},
        {"open at the high, falling", opensAtHighFalls, 1, {{9, 12, 8, 700}}},
        {"open at the high, falling", opensAtHighFalls, 2, {{12, 12, 12, 350}, {9, 12, 8, 700}}},
        {"open at the high, falling",
         opensAtHighFalls,
         3,
         {{12, 12, 12, 700.0 / 3}, {12, 12, 12, 1400.0 / 3}, {9, 12, 8, 700}}},
        {"open at the high, falling",
         opensAtHighFalls,
         4,
         {{12, 12, 12, 175}, {12, 12, 12, 350}, {8, 12, 8, 525}, {9, 12, 8, 700}}},
        {"open at the high, falling",
         opensAtHighFalls,
         7,
         {{12, 12, 12, 100},
          {12, 12, 12, 200},
          {8, 12, 8, 300},
          {8.25, 12, 8, 400},
          {8.5, 12, 8, 500},
          {8.75, 12, 8, 600},
          {9, 12, 8, 700}}},
        {"open at the low, rising", opensAtLowRises, 1, {{11, 12, 8, 700}}},
        {"open at the low, rising", opensAtLowRises, 2, {{8, 8, 8, 350}, {11, 12, 8, 700}}},
        {"open at the low, rising",
         opensAtLowRises,
         3,
         {{8, 8, 8, 700.0 / 3}, {8, 8, 8, 1400.0 / 3}, {11, 12, 8, 700}}},
        {"open at the low, rising",
         opensAtLowRises,
         4,
         {{8, 8, 8, 175}, {8, 8, 8, 350}, {12, 12, 8, 525}, {11, 12, 8, 700}}},
        {"open at the low, rising",
         opensAtLowRises,
         7,
         {{8, 8, 8, 100},
          {8, 8, 8, 200},
          {12, 12, 8, 300},
          {11.75, 12, 8, 400},
          {11.5, 12, 8, 500},
          {11.25, 12, 8, 600},
          {11, 12, 8, 700}}},
        {"close at the high", closesAtHigh, 1, {{12, 12, 8, 700}}},
        {"close at the high", closesAtHigh, 2, {{10, 10, 10, 350}, {12, 12, 8, 700}}},
        {"close at the high", closesAtHigh, 3, {{10, 10, 10, 700.0 / 3}, {8, 10, 8, 1400.0 / 3}, {12, 12, 8, 700}}},
        {"close at the high",
         closesAtHigh,
         4,
         {{10, 10, 10, 175}, {8, 10, 8, 350}, {12, 12, 8, 525}, {12, 12, 8, 700}}},
        {"close at the high",
         closesAtHigh,
         7,
         {{10, 10, 10, 100},
          {8, 10, 8, 200},
          {12, 12, 8, 300},
          {12, 12, 8, 400},
          {12, 12, 8, 500},
          {12, 12, 8, 600},
          {12, 12, 8, 700}}},
        {"close at the low", closesAtLow, 1, {{8, 12, 8, 700}}},
        {"close at the low", closesAtLow, 2, {{10, 10, 10, 350}, {8, 12, 8, 700}}},
        {"close at the low", closesAtLow, 3, {{10, 10, 10, 700.0 / 3}, {12, 12, 10, 1400.0 / 3}, {8, 12, 8, 700}}},
        {"close at the low", closesAtLow, 4, {{10, 10, 10, 175}, {12, 12, 10, 350}, {8, 12, 8, 525}, {8, 12, 8, 700}}},
        {"close at the low",
         closesAtLow,
         7,
         {{10, 10, 10, 100},
          {12, 12, 10, 200},
          {8, 12, 8, 300},
          {8, 12, 8, 400},
          {8, 12, 8, 500},
          {8, 12, 8, 600},
          {8, 12, 8, 700}}},
        {"one price", onePrice, 1, {{5, 5, 5, 700}}},
        {"one price", onePrice, 2, {{5, 5, 5, 350}, {5, 5, 5, 700}}},
        {"one price", onePrice, 3, {{5, 5, 5, 700.0 / 3}, {5, 5, 5, 1400.0 / 3}, {5, 5, 5, 700}}},
        {"one price", onePrice, 4, {{5, 5, 5, 175}, {5, 5, 5, 350}, {5, 5, 5, 525}, {5, 5, 5, 700}}},
        {"one price",
         onePrice,
         7,
         {{5, 5, 5, 100},
          {5, 5, 5, 200},
          {5, 5, 5, 300},
          {5, 5, 5, 400},
          {5, 5, 5, 500},
          {5, 5, 5, 600},
          {5, 5, 5, 700}}},
        {"open and close at the low", opensAndClosesAtLow, 1, {{8, 12, 8, 700}}},
        {"open and close at the low", opensAndClosesAtLow, 2, {{8, 8, 8, 350}, {8, 12, 8, 700}}},
        {"open and close at the low",
         opensAndClosesAtLow,
         3,
         {{8, 8, 8, 700.0 / 3}, {8, 8, 8, 1400.0 / 3}, {8, 12, 8, 700}}},
        {"open and close at the low",
         opensAndClosesAtLow,
         4,
         {{8, 8, 8, 175}, {8, 8, 8, 350}, {12, 12, 8, 525}, {8, 12, 8, 700}}},
        {"open and close at the low",
         opensAndClosesAtLow,
         7,
         {{8, 8, 8, 100},
          {8, 8, 8, 200},
          {12, 12, 8, 300},
          {11, 12, 8, 400},
          {10, 12, 8, 500},
          {9, 12, 8, 600},
          {8, 12, 8, 700}}},
    };
  }();
  return paths;
}

TEST(FormingBar, EqualPricesTakeTheDocumentedSideOfEachComparison) {
  for (const CEdgePath& edge : EdgePaths()) {
    SCOPED_TRACE(std::string(edge.Name) + ", " + std::to_string(edge.Ticks) + " updates");
    ExpectPath(Path(edge.Bar, edge.Ticks), edge.Expected);
  }
}

// The host's last bar at each call, as Execute finds it.
std::vector<CBar> SeenBars;

void RecordLastBar(CQvBaseData* data) { SeenBars.push_back(data->DataSources[0].Records[0].Bars.back()); }

// A live run hands Execute each update of the path above, as the host's
// last bar, after the bars before it have closed.
TEST(FormingBar, ExecuteSeesThePathOfABarThatOpensAtItsHigh) {
  const CEdgePath& edge = EdgePaths()[9];
  ASSERT_EQ(edge.Ticks, 7u);
  const CBar before = Bar(20, 21, 19, 20.5, 10);
  CRunOptions options;
  options.Live = true;
  options.Ticks = edge.Ticks;
  SeenBars.clear();
  const CRun run = RunPlugin(RecordLastBar, {before, edge.Bar}, options);
  EXPECT_EQ(run.ExecuteCalls, 14);
  ASSERT_EQ(SeenBars.size(), 14u);
  const std::vector<CBar>& held = run.Host->Data()->DataSources[0].Records[0].Bars;
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(std::memcmp(&held[0], &before, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&held[1], &edge.Bar, sizeof edge.Bar), 0);
  std::vector<CState> path;
  for (std::size_t call = edge.Ticks; call < SeenBars.size(); ++call) {
    const CBar& seen = SeenBars[call];
    EXPECT_EQ(seen.Date, edge.Bar.Date);
    EXPECT_EQ(seen.Open, edge.Bar.Open);
    path.push_back({seen.Close, seen.High, seen.Low, seen.Volume});
  }
  ExpectPath(path, edge.Expected);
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
