// The WMA formula body on one bar at a time: its host calls, its names, and
// what it stores and plots.

#include "formulas/wma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/price_walk.h"
#include "tests/support/reference_wma.h"

namespace {

// Runs CalcWMA on chosen bars of a recording host. By default the closes rise by 1 from 10 on bar
// 0 to 21 on bar 11, which the worked values in the tests rely on.
class CalcWmaTest : public ::testing::Test {
 protected:
  explicit CalcWmaTest(std::vector<double> closes = RisingCloses(12, 10.0))
      : closes_(std::move(closes)), host_(BarsFromCloses(closes_)), funcs_(host_.Data()) {
    host_.RecordCalls(true);
  }

  // Both ends are included. CurBar is set here for each bar, so a test can start late or run a bar
  // twice.
  void RunBars(std::int32_t first, std::int32_t last, double length, const std::string& prefix = "") {
    for (std::int32_t bar = first; bar <= last; ++bar) {
      host_.Data()->CurBar = bar;
      CalcWMA(&funcs_, prefix, length);
    }
  }

  // The plot line is dereferenced unchecked, so a bar must have been run first.
  double Plotted(std::int32_t bar) const { return host_.FindPlot("WMA")->Values[static_cast<std::size_t>(bar)]; }

  // Declaration order matters: host_ is built from closes_, and funcs_ from the data of host_.
  std::vector<double> closes_;
  CHostData host_;
  CSystemFuncs funcs_;
};

TEST_F(CalcWmaTest, ReadsTheClosePlotsOnceAndLeavesCurBar) {
  // Starts away from 0, so that the switch to source 0 shows in the recorded calls and afterwards.
  host_.Data()->DataIndex = 3;
  RunBars(4, 4, 9.0);

  const std::vector<CHostCall>& calls = host_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Kind, CHostCallKind::Close);
  EXPECT_EQ(calls[0].CurBar, 4);
  EXPECT_EQ(calls[0].DataIndex, 0);
  EXPECT_EQ(calls[1].Kind, CHostCallKind::PlotNumeric);
  EXPECT_EQ(calls[1].CurBar, 4);
  EXPECT_EQ(calls[1].DataIndex, 0);
  EXPECT_EQ(calls[1].PlotName, "WMA");
  EXPECT_EQ(calls[1].Second, 0.0);
  // -0.0 == 0.0 holds, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(calls[1].Second));
  EXPECT_EQ(calls[1].A, -1);
  EXPECT_EQ(calls[1].B, 0);
  EXPECT_EQ(host_.Data()->CurBar, 4);
  EXPECT_EQ(host_.Data()->DataIndex, 0);
}

TEST_F(CalcWmaTest, RisingClosesWithLengthNine) {
  RunBars(0, 0, 9.0);
  // Only one close exists yet, and the average equals it.
  EXPECT_EQ(Plotted(0), 10.0);
  EXPECT_EQ(host_.Data()->MaxLookBack, 8);
  EXPECT_EQ(host_.Data()->LookBackExceeded, 1);

  RunBars(1, 11, 9.0);
  // Weight 9 on 11 gives 99, and the other weights, 36 in all, fall on 10: 99 + 360 = 459.
  EXPECT_SAME_BITS(Plotted(1), 459.0 / 45.0);  // 10.2
  for (std::int32_t bar = 8; bar < 12; ++bar) {
    // Close minus 8/3: the weighted sum is 45 * close - 120, exact.
    EXPECT_SAME_BITS(Plotted(bar), (45.0 * closes_[static_cast<std::size_t>(bar)] - 120.0) / 45.0);
  }
  // The close on bar 8 is 18, so (810 - 120) / 45 = 15.333.
  EXPECT_NEAR(Plotted(8), 15.0 + 1.0 / 3.0, 1e-12);
  for (std::int32_t bar = 0; bar < 12; ++bar) {
    EXPECT_SAME_BITS(Plotted(bar), reference::WeightedAverage(closes_, static_cast<std::size_t>(bar), 9.0));
  }
  EXPECT_EQ(host_.Data()->MaxLookBack, 8);
}

TEST_F(CalcWmaTest, LengthOnePlotsTheClose) {
  RunBars(0, 11, 1.0);
  for (std::int32_t bar = 0; bar < 12; ++bar) EXPECT_EQ(Plotted(bar), closes_[static_cast<std::size_t>(bar)]);
  // Length 1 needs no earlier bar, so even bar 0 reports no shortage.
  EXPECT_EQ(host_.Data()->MaxLookBack, 0);
  EXPECT_EQ(host_.Data()->LookBackExceeded, 0);
}

TEST_F(CalcWmaTest, LengthZeroPlotsNotANumberAndStillStoresTheClose) {
  RunBars(0, 5, 0.0);
  for (std::int32_t bar = 0; bar <= 5; ++bar) EXPECT_TRUE(std::isnan(Plotted(bar)));
  // The six closes of bars 0 to 5 are stored although no average could be formed from them.
  EXPECT_EQ(host_.Data()->SeriesBuffers.at(0), std::vector<double>(closes_.begin(), closes_.begin() + 6));
}

TEST_F(CalcWmaTest, StoresOneSeriesUnderItsName) {
  RunBars(0, 3, 9.0);
  const auto& index = host_.Data()->SeriesIndex;
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.begin()->first, "/s_WMA,2");
  EXPECT_EQ(index.begin()->second, 0);
  // The name that the weighted-average tests hand to WeightedAverage must not become an entry.
  EXPECT_EQ(index.count("/s_WMA,1"), 0u);
}

TEST_F(CalcWmaTest, PrefixLeadsTheSeriesNameButNotThePlotName) {
  RunBars(0, 2, 3.0, "Outer");
  const auto& index = host_.Data()->SeriesIndex;
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index.begin()->first, "Outer/s_WMA,2");
  EXPECT_EQ(host_.Plots().size(), 1u);
  EXPECT_EQ(host_.Plots()[0].Name, "WMA");
  EXPECT_SAME_BITS(Plotted(2), (3.0 * 12 + 2.0 * 11 + 1.0 * 10) / 6.0);
}

TEST_F(CalcWmaTest, FirstRunOnBarFiveFillsTheSeriesBackToBarZero) {
  RunBars(5, 5, 9.0);
  // A series created on bar 5 gets that bar's close, 15, in all six places, so the average is 15
  // too.
  EXPECT_EQ(host_.Data()->SeriesBuffers.at(0), std::vector<double>(6, 15.0));
  EXPECT_EQ(Plotted(5), 15.0);
  // Nine values ending at bar 5 reach back to bar -3, three bars before the first.
  EXPECT_EQ(host_.Data()->MaxLookBack, 3);
  // Unlike the series, the plot is not filled backwards.
  EXPECT_EQ(host_.FindPlot("WMA")->Has(4), false);
}

TEST_F(CalcWmaTest, RerunOfABarOverwritesItsValue) {
  RunBars(0, 3, 2.0);
  host_.Data()->CurBar = 3;
  CalcWMA(&funcs_, "", 2.0);
  // Four values for bars 0 to 3: the second run of bar 3 has not appended a fifth.
  EXPECT_EQ(host_.Data()->SeriesBuffers.at(0).size(), 4u);
  EXPECT_SAME_BITS(Plotted(3), reference::WeightedAverage(closes_, 3, 2.0));
}

}  // namespace
