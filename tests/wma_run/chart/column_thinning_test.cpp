// Thinning a line to its pixel columns: which bar falls in which column,
// the points a column keeps, and where the line breaks; small cases that
// show each rule, and random series checked against a direct count.

#include "tools/wma_run/chart/column_thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "host/invalid_value.h"
#include "tests/support/price_walk.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<CLinePoint> Thin(const std::vector<double>& values, std::uint32_t width) {
  return ThinnedLine(CPixelColumns(values.size(), width), [&values](std::size_t bar) { return values[bar]; });
}

// Each bar falls in the column its x = bar * width / (bars - 1) lies in,
// checked in integers, and in that one alone.
TEST(PixelColumns, EveryBarInTheColumnOfItsX) {
  for (const auto& [bars, width] : std::vector<std::pair<std::size_t, std::uint32_t>>{
           {1, 1096}, {2, 1096}, {3, 2}, {1096, 1096}, {1097, 1096}, {1098, 1096}, {4385, 1096}, {100'003, 1096}}) {
    const CPixelColumns columns(bars, width);
    ASSERT_EQ(columns.Count(), width + std::size_t{1});
    EXPECT_EQ(columns.Begin(0), 0u) << bars;
    EXPECT_EQ(columns.End(width), bars) << bars;
    const std::uint64_t spread = bars > 1 ? bars - 1 : 0;
    for (std::size_t column = 0; column < columns.Count(); ++column) {
      ASSERT_LE(columns.Begin(column), columns.End(column));
      for (std::size_t bar = columns.Begin(column); bar < columns.End(column); ++bar) {
        if (bars == 1) {
          EXPECT_EQ(column, width) << "a single bar is in the last column";
          continue;
        }
        const std::uint64_t x = std::uint64_t{bar} * width;  // times bars - 1
        ASSERT_LE(column * spread, x) << bars << " bars, bar " << bar;
        ASSERT_LT(x, (column + 1) * spread) << bars << " bars, bar " << bar;
      }
    }
  }
  const CPixelColumns none(0, 1096);
  for (std::size_t column = 0; column < none.Count(); ++column) EXPECT_EQ(none.Begin(column), none.End(column));
}

struct CKept {
  std::size_t Bar;
  bool StartsLine;
};

// Where the numbers come from: each case is small enough to count by hand.
// With width 1 the bars fall in column 0 but the last, which is column 1;
// with width 2, 13 bars fall 6, 6 and 1.
TEST(ThinnedLine, KeepsWhatEachColumnNeeds) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::uint32_t width;
    std::vector<CKept> kept;
  };
  const double inf = HUGE_VAL;
  const std::vector<Case> cases = {
      {"a short series keeps every bar", {1, 2, 3, 4}, 1096, {{0, true}, {1, false}, {2, false}, {3, false}}},
      {"a short series breaks at a gap as the full line does",
       {1, NaN, 3, 4, inf, 6},
       1096,
       {{0, true}, {2, true}, {3, false}, {5, true}}},
      {"a column of four keeps its break", {1, 2, NaN, 4, 5}, 1, {{0, true}, {1, false}, {3, true}, {4, false}}},
      {"a column of more keeps first, lowest, highest, last, in bar order",
       {5, 9, 1, 7, 3, 4, 6, 2, 8},
       1,
       {{0, true}, {1, false}, {2, false}, {7, false}, {8, false}}},
      {"the highest before the lowest",
       {5, 1, 9, 0, 3, 4, 6, 2, 8},
       1,
       {{0, true}, {2, false}, {3, false}, {7, false}, {8, false}}},
      {"a gap inside a column of more is joined",
       {5, NaN, NaN, 1, inf, 9, 2, 8},
       1,
       {{0, true}, {3, false}, {5, false}, {6, false}, {7, false}}},
      {"the unreadable-value marker is a gap too",
       {5, InvalidValue, InvalidValue, 1, 9, 2, 8},
       1,
       {{0, true}, {3, false}, {4, false}, {5, false}, {6, false}}},
      {"values of any size but the marker are drawn, the negated marker too",
       {5, 1e300, -1e300, 1, -InvalidValue, 2, 8},
       1,
       {{0, true}, {1, false}, {4, false}, {5, false}, {6, false}}},
      {"a short series breaks at the marker alone",
       {1e300, -1e300, std::nextafter(InvalidValue, 0.0), InvalidValue, -InvalidValue},
       1096,
       {{0, true}, {1, false}, {2, false}, {4, true}}},
      {"a constant stretch keeps its ends", {3, 3, 3, 3, 3, 3, 4}, 1, {{0, true}, {5, false}, {6, false}}},
      {"a column of more without a drawable bar breaks the line",
       {1, 2, 1, 2, 1, 2, NaN, NaN, NaN, NaN, NaN, NaN, 3},
       2,
       {{0, true}, {1, false}, {5, false}, {12, true}}},
      {"nothing drawable, nothing kept", {NaN, NaN, NaN, NaN, NaN, NaN}, 1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<CLinePoint> points = Thin(c.values, c.width);
    ASSERT_EQ(points.size(), c.kept.size()) << c.what;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i].Bar, c.kept[i].Bar) << c.what << ", point " << i;
      EXPECT_EQ(points[i].StartsLine, c.kept[i].StartsLine) << c.what << ", point " << i;
      EXPECT_EQ(points[i].Value, c.values[points[i].Bar]) << c.what << ", point " << i;
    }
  }
}

// Random series with gaps, thinned to 50 columns: at most four points a
// column, in bar order, and every column's first, last, lowest and highest
// drawable value among them, as a direct count over the column finds them.
TEST(ThinnedLine, KeepsTheExtremesOfEveryColumn) {
  std::mt19937 random(12345);
  for (const std::size_t bars : {7u, 60u, 233u, 10'000u}) {
    CPriceWalk walk;
    walk.First = 0.0;
    walk.Step = 1.0;
    walk.Seed = bars;
    std::vector<double> values = WalkCloses(bars, walk);
    for (double& value : values) {
      if (random() % 9 == 0) value = NaN;
    }
    const std::uint32_t width = 50;
    const CPixelColumns columns(bars, width);
    const std::vector<CLinePoint> points = Thin(values, width);
    std::size_t at = 0;
    for (std::size_t column = 0; column < columns.Count(); ++column) {
      std::vector<std::size_t> kept;
      for (; at < points.size() && points[at].Bar < columns.End(column); ++at) {
        if (!kept.empty()) {
          EXPECT_LT(kept.back(), points[at].Bar);
        }
        kept.push_back(points[at].Bar);
      }
      EXPECT_LE(kept.size(), 4u) << bars << " bars, column " << column;
      std::vector<std::size_t> drawable;
      for (std::size_t bar = columns.Begin(column); bar < columns.End(column); ++bar) {
        if (!std::isnan(values[bar])) drawable.push_back(bar);
      }
      if (drawable.empty()) {
        EXPECT_TRUE(kept.empty());
        continue;
      }
      const auto has = [&kept](std::size_t bar) { return std::find(kept.begin(), kept.end(), bar) != kept.end(); };
      EXPECT_TRUE(has(drawable.front()) && has(drawable.back())) << bars << " bars, column " << column;
      double low = HUGE_VAL, high = -HUGE_VAL, keptLow = HUGE_VAL, keptHigh = -HUGE_VAL;
      for (std::size_t bar : drawable) low = std::min(low, values[bar]), high = std::max(high, values[bar]);
      for (std::size_t bar : kept) keptLow = std::min(keptLow, values[bar]), keptHigh = std::max(keptHigh, values[bar]);
      EXPECT_EQ(keptLow, low) << bars << " bars, column " << column;
      EXPECT_EQ(keptHigh, high) << bars << " bars, column " << column;
    }
    EXPECT_EQ(at, points.size());
  }
}

// However the input alternates between values that can be drawn and ones
// that cannot, a line holds at most four points a column.
TEST(ThinnedLine, StaysBoundedWhenEveryOtherBarIsAGap) {
  std::vector<double> values(1'000'000);
  for (std::size_t bar = 0; bar < values.size(); ++bar)
    values[bar] = bar % 2 ? HUGE_VAL : static_cast<double>(bar % 17);
  const std::vector<CLinePoint> points = Thin(values, 1096);
  EXPECT_LE(points.size(), 4u * 1097u);
  EXPECT_TRUE(points.front().StartsLine);
  for (std::size_t i = 1; i < points.size(); ++i) EXPECT_FALSE(points[i].StartsLine) << i;
}

}  // namespace
