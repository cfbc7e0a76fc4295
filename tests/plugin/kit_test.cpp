// The plug-in kit's behaviour tests: every row of KitPlugins(), the real
// library loaded at run time and driven through the stand-in SysFuncs as a
// host drives it, held to the bar loop's rules and the series store's, and
// its plot to the row's plain model.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/invalid_value.h"
#include "sysfuncs/host_data.h"
#include "tests/support/plugin_checks.h"
#include "tests/support/plugin_kit.h"
#include "tests/support/price_walk.h"
#include "tests/support/same_end_state.h"

namespace {

// Closes in cents, a walk from 50.
std::vector<double> RandomCloses(std::size_t count, std::uint64_t seed) {
  CPriceWalk walk;
  walk.Step = 1.5;
  walk.Denominator = 100.0;
  walk.Seed = seed;
  return WalkCloses(count, walk);
}

class PluginKitTest : public ::testing::TestWithParam<CKitPlugin> {
 protected:
  const CKitPlugin& Plugin() const { return GetParam(); }
  void Execute(CHostData& host) const { Plugin().Execute()(host.Data()); }

  // The plot holds the model's value on every bar from first on, where the
  // input was before up to bar changed and after from the next bar on, and
  // nothing before first.
  void ExpectPlot(const CHostData& host, const std::vector<double>& closes, double before, std::size_t first = 0,
                  std::size_t changed = SIZE_MAX, double after = 0.0) const {
    const CHostPlot* line = host.FindPlot(Plugin().Plot);
    ASSERT_NE(line, nullptr);
    const std::vector<double> stored = reference::StoredFrom(closes, first);
    for (std::size_t bar = 0; bar < closes.size(); ++bar) {
      SCOPED_TRACE(bar);
      ASSERT_EQ(line->Has(static_cast<std::int32_t>(bar)), bar >= first);
      if (bar >= first) {
        EXPECT_SAME_BITS(line->Values[bar], Plugin().Reference(stored, bar, bar <= changed ? before : after));
      }
    }
  }

  // The store holds the row's series, in order, the first the closes.
  void ExpectStoreHoldsTheCloses(const CHostData& host, const std::vector<double>& closes) const {
    const CQvBaseData& data = host.Data();
    ASSERT_EQ(data.SeriesIndex.size(), Plugin().Series.size());
    for (std::size_t i = 0; i < Plugin().Series.size(); ++i) {
      ASSERT_EQ(data.SeriesIndex.count(Plugin().Series[i]), 1u) << Plugin().Series[i];
      EXPECT_EQ(data.SeriesIndex.at(Plugin().Series[i]), static_cast<std::int16_t>(i));
    }
    EXPECT_EQ(data.SeriesBuffers.at(0), closes);
  }
};

TEST_P(PluginKitTest, OneCallRunsEveryBarInOrder) {
  const std::vector<double> closes = {10, 11, 12};
  CHostData host(BarsFromCloses(closes));
  host.RecordCalls(true);
  Execute(host);

  using K = CHostCallKind;
  const std::vector<K> expected = {K::Construct,   K::Close, K::PlotNumeric, K::BarCheckout, K::Close,   K::PlotNumeric,
                                   K::BarCheckout, K::Close, K::PlotNumeric, K::BarCheckout, K::Destruct};
  std::vector<K> kinds;
  for (const CHostCall& call : host.Calls()) kinds.push_back(call.Kind);
  ASSERT_EQ(kinds, expected);
  for (std::size_t i = 1; i + 1 < host.Calls().size(); ++i) {
    const CHostCall& call = host.Calls()[i];
    EXPECT_EQ(call.Data, host.Data());
    EXPECT_EQ(call.CurBar, static_cast<std::int32_t>((i - 1) / 3)) << i;
    EXPECT_EQ(call.DataIndex, 0);
    if (call.Kind == K::PlotNumeric) {
      EXPECT_EQ(call.PlotName, Plugin().Plot);
    }
  }
  EXPECT_EQ(host.Data()->CurBar, 2);
  EXPECT_EQ(host.Data()->MaxLookBack, Plugin().LookBack(0, Plugin().DefaultInput));
  EXPECT_EQ(host.Data()->LookBackExceeded, host.Data()->MaxLookBack > 0 ? 1 : 0);
  ExpectPlot(host, closes, Plugin().DefaultInput);
  ExpectStoreHoldsTheCloses(host, closes);
}

TEST_P(PluginKitTest, InputComesFromTheFirstInputOnly) {
  const std::vector<double> closes = RandomCloses(60, 1);
  CHostData host(BarsFromCloses(closes));
  CInputRecord first;
  first.Value = 14.0;
  CInputRecord second;
  second.Value = 3.0;
  host.Data()->Params = {first, second};
  Execute(host);
  ExpectPlot(host, closes, 14.0);
  EXPECT_EQ(host.Data()->MaxLookBack, Plugin().LookBack(0, 14.0));
}

// The host changes its inputs at the BarCheckout of one bar, in the middle
// of the call: the bars up to it ran with the input before, those after it
// read the new first input, or the default when no input is left.
TEST_P(PluginKitTest, InputIsReadFromTheInputsOnEveryBar) {
  struct Case {
    const char* what;
    std::size_t bars;
    double before;
    std::int32_t changedAt;       // the bar whose BarCheckout changes the inputs
    std::optional<double> input;  // the new first input; none: the inputs emptied
  };
  for (const Case& c : {
           Case{"a new input after bar 11", 30, 9.0, 11, 3.0},
           Case{"inputs emptied after bar 7", 20, 4.0, 7, std::nullopt},
           Case{"a new input after the first bar", 30, 9.0, 0, 14.0},
           Case{"inputs emptied after the first bar", 20, 4.0, 0, std::nullopt},
           Case{"a new input after the last bar: no bar reads it", 30, 9.0, 29, 3.0},
       }) {
    SCOPED_TRACE(c.what);
    const std::vector<double> closes = RandomCloses(c.bars, 4);
    CHostData host(BarsFromCloses(closes));
    host.SetInput(c.before);
    host.AtBarCheckout([&host, &c] {
      if (host.Data()->CurBar != c.changedAt) return;
      if (c.input) {
        host.Data()->Params.front().Value = *c.input;
      } else {
        host.ClearInputs();
      }
    });
    Execute(host);
    ExpectPlot(host, closes, c.before, 0, static_cast<std::size_t>(c.changedAt),
               c.input ? *c.input : Plugin().DefaultInput);
  }
}

TEST_P(PluginKitTest, RunsFromCurBarToTheLastBar) {
  struct Case {
    std::int32_t curBar;
    std::size_t bars;
    std::int32_t firstRun;  // -1: no bar runs
    std::int32_t curBarAfter;
  };
  for (const Case& c : {
           Case{0, 3, 0, 2},     // every bar
           Case{2, 3, 2, 2},     // the last bar only
           Case{3, 3, -1, 3},    // at the bar count
           Case{40, 3, -1, 40},  // past it
           Case{0, 0, -1, 0},    // no bars
           Case{-5, 4, 0, 3},    // negative: from bar 0
           Case{5, 20, 5, 19},   // the series made on bar 5, filled back to bar 0
       }) {
    SCOPED_TRACE("CurBar " + std::to_string(c.curBar) + " of " + std::to_string(c.bars) + " bars");
    const std::vector<double> closes = RandomCloses(c.bars, 2);
    CHostData host(BarsFromCloses(closes));
    host.Data()->CurBar = c.curBar;
    host.RecordCalls(true);
    Execute(host);

    const std::int64_t runs = c.firstRun < 0 ? 0 : static_cast<std::int64_t>(c.bars) - c.firstRun;
    EXPECT_EQ(host.CallCount(CHostCallKind::Construct), 1);
    EXPECT_EQ(host.CallCount(CHostCallKind::Destruct), 1);
    EXPECT_EQ(host.CallCount(CHostCallKind::Close), runs);
    EXPECT_EQ(host.CallCount(CHostCallKind::BarCheckout), runs);
    EXPECT_EQ(host.Data()->CurBar, c.curBarAfter);
    if (runs > 0) {
      const auto first = static_cast<std::size_t>(c.firstRun);
      EXPECT_EQ(host.Calls()[1].CurBar, c.firstRun);
      ExpectPlot(host, closes, Plugin().DefaultInput, first);
      ExpectStoreHoldsTheCloses(host, reference::StoredFrom(closes, first));
      EXPECT_EQ(host.Data()->MaxLookBack, Plugin().LookBack(first, Plugin().DefaultInput));
    } else {
      EXPECT_TRUE(host.Plots().empty());
      EXPECT_TRUE(host.Data()->SeriesIndex.empty());
    }
  }
}

TEST_P(PluginKitTest, NullAndIncompleteDataObjectsAreLeftAlone) {
  Plugin().Execute()(nullptr);  // returns at once

  CQvBaseData bare;  // no data sources, no host bookkeeping
  bare.CurBar = 4;
  Plugin().Execute()(&bare);
  EXPECT_EQ(bare.CurBar, 4);
  EXPECT_TRUE(bare.SeriesIndex.empty());

  CDataSource noRecords;
  bare.DataSources = &noRecords;
  Plugin().Execute()(&bare);
  EXPECT_EQ(bare.CurBar, 4);
  EXPECT_TRUE(bare.SeriesIndex.empty());
}

TEST_P(PluginKitTest, LiveCallsAgreeWithOneCall) {
  const std::vector<double> closes = RandomCloses(120, 4);
  const std::vector<CBar> bars = BarsFromCloses(closes);
  for (double input : {9.0, 14.0, 2.5, 0.0, -0.5, 1.0, 30.0}) {
    SCOPED_TRACE(input);
    CHostData whole(bars);
    whole.SetInput(input);
    Execute(whole);

    CHostData live(BarsFromCloses({closes.front()}));
    live.SetInput(input);
    live.RecordCalls(true);
    Execute(live);
    for (std::size_t bar = 1; bar < closes.size(); ++bar) {
      live.AppendBar(bars[bar]);
      live.ClearCalls();
      Execute(live);
      // The previous last bar runs again, then the new bar (Close counted
      // over every call).
      ASSERT_EQ(live.CallCount(CHostCallKind::Close), static_cast<std::int64_t>(2 * bar + 1));
      ASSERT_EQ(live.Calls()[1].CurBar, static_cast<std::int32_t>(bar - 1));
      ASSERT_EQ(live.Calls()[4].CurBar, static_cast<std::int32_t>(bar));
    }

    ExpectPlot(live, closes, input);
    ExpectSameEndState(live, whole, Plugin().Plot);
  }
}

TEST_P(PluginKitTest, StoreKeepsOtherSeriesAndGrowsAcrossCalls) {
  const std::vector<double> closes = RandomCloses(30, 5);
  const std::vector<CBar> bars = BarsFromCloses(closes);
  CHostData host(std::vector<CBar>(bars.begin(), bars.begin() + 10));
  host.Data()->SeriesIndex["other"] = 0;
  host.Data()->SeriesBuffers.push_back({1.0, 2.0});
  Execute(host);
  for (std::size_t bar = 10; bar < bars.size(); ++bar) host.AppendBar(bars[bar]);
  Execute(host);

  ASSERT_EQ(host.Data()->SeriesIndex.size(), 1 + Plugin().Series.size());
  EXPECT_EQ(host.Data()->SeriesIndex.at(Plugin().Series.front()), 1);
  EXPECT_EQ(host.Data()->SeriesBuffers[0], (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(host.Data()->SeriesBuffers[1], closes);
  ExpectPlot(host, closes, Plugin().DefaultInput);
}

// A series whose name the host has stored under a negative index has no
// list: every read answers InvalidValue, which an input of 1 (one pass)
// plots as it is.
TEST_P(PluginKitTest, SeriesUnderANegativeIndexReadsInvalidValues) {
  CHostData host(BarsFromCloses({1.0, 2.0, 3.0}));
  host.Data()->SeriesIndex[Plugin().Series.front()] = -1;
  host.SetInput(1.0);
  Execute(host);
  EXPECT_TRUE(host.Data()->SeriesBuffers.empty());
  for (double value : host.FindPlot(Plugin().Plot)->Values) EXPECT_EQ(value, InvalidValue);
  EXPECT_EQ(host.Data()->MaxLookBack, 0);
}

// A host call that throws on the third bar: the exception reaches the
// host's caller as it was thrown, the function object is destroyed, the
// store holds the bars run so far, and the host carries on from the
// failed bar to the plot of a call that never failed.
TEST_P(PluginKitTest, HostExceptionFromEachCallEndsTheCallAtItsBar) {
  struct Failure {
    CHostCallKind kind;
    const char* what;
    std::size_t valuesStored;  // closes in the store after the throw
    std::int64_t checkouts;    // BarCheckout calls counted, the failed one among them
  };
  for (const Failure& failure :
       {Failure{CHostCallKind::Close, "Close", 2, 2}, Failure{CHostCallKind::PlotNumeric, "PlotNumeric", 3, 2},
        Failure{CHostCallKind::BarCheckout, "BarCheckout", 3, 3}}) {
    SCOPED_TRACE(failure.what);
    const std::vector<double> closes = RandomCloses(10, 6);
    CHostData host(BarsFromCloses(closes));
    host.FailOnCall(failure.kind, 3);
    EXPECT_THROW(Execute(host), std::runtime_error);
    EXPECT_EQ(host.CallCount(CHostCallKind::BarCheckout), failure.checkouts);
    EXPECT_EQ(host.CallCount(CHostCallKind::Destruct), 1);
    EXPECT_EQ(host.Data()->CurBar, 2);
    ASSERT_EQ(host.Data()->SeriesBuffers.size(), Plugin().Series.size());
    EXPECT_EQ(host.Data()->SeriesBuffers[0],
              std::vector<double>(closes.begin(), closes.begin() + static_cast<std::ptrdiff_t>(failure.valuesStored)));

    Execute(host);
    ExpectPlot(host, closes, Plugin().DefaultInput);
    ExpectStoreHoldsTheCloses(host, closes);
  }
}

// Inputs beyond the usual, over a few bars and, for the extreme ones, over
// many (where an input taken as the bar count would make passes): the
// model's plot, and its look-back.
TEST_P(PluginKitTest, UnusualInputsMatchTheModel) {
  struct {
    double input;
    std::size_t bars;
  } const cases[] = {
      {0.0, 40},
      {-0.5, 40},
      {-1.0, 40},
      {-3.0, 40},
      {0.25, 40},
      {-0.25, 40},
      {9.4, 40},
      {9.5, 40},
      {2.5, 40},
      {std::nan(""), 40},
      {HUGE_VAL, 40},
      {-HUGE_VAL, 40},
      {1e300, 40},
      {2147483647.5, 1000},
      {1e300, 1000},
      {HUGE_VAL, 1000},
      {std::nan(""), 1000},
      {-1e300, 1000},
      {-HUGE_VAL, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + " over " + std::to_string(c.bars) + " bars");
    const std::vector<double> closes = RandomCloses(c.bars, 7);
    CHostData host(BarsFromCloses(closes));
    host.SetInput(c.input);
    Execute(host);
    ExpectPlot(host, closes, c.input);
    EXPECT_EQ(host.Data()->MaxLookBack, Plugin().LookBack(0, c.input));
    EXPECT_EQ(host.Data()->LookBackExceeded, host.Data()->MaxLookBack > 0 ? 1 : 0);
    ExpectStoreHoldsTheCloses(host, closes);
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, PluginKitTest, ::testing::ValuesIn(KitPlugins()), KitPluginName());

}  // namespace
