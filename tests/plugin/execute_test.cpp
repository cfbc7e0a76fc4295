// Execute as a host calls it: the real plug-in library, loaded at run time
// and driven through the stand-in SysFuncs.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/invalid_value.h"
#include "sysfuncs/host_data.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/reference_wma.h"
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

class ExecuteTest : public ::testing::Test {
 protected:
  void Execute(CHostData& host) { TestPlugin().Execute()(host.Data()); }

  // Every plotted value equals the plain computation over closes.
  static void ExpectPlotsMatch(const CHostData& host, const std::vector<double>& closes, double length,
                               std::size_t first = 0) {
    const CHostPlot* line = host.FindPlot("WMA");
    ASSERT_NE(line, nullptr);
    const std::vector<double> stored = reference::StoredFrom(closes, first);
    for (std::size_t bar = 0; bar < closes.size(); ++bar) {
      SCOPED_TRACE(bar);
      ASSERT_EQ(line->Has(static_cast<std::int32_t>(bar)), bar >= first);
      if (bar >= first) {
        EXPECT_SAME_BITS(line->Values[bar], reference::WeightedAverage(stored, bar, length));
      }
    }
  }

  // The plot of a call whose Length was before up to bar changed and after
  // it from the next bar on.
  static void ExpectLengthChangeAfter(const CHostData& host, const std::vector<double>& closes, std::size_t changed,
                                      double before, double after) {
    const CHostPlot* line = host.FindPlot("WMA");
    ASSERT_NE(line, nullptr);
    for (std::size_t bar = 0; bar < closes.size(); ++bar) {
      SCOPED_TRACE(bar);
      EXPECT_SAME_BITS(line->Values[bar], reference::WeightedAverage(closes, bar, bar <= changed ? before : after));
    }
  }

  static std::vector<CHostCallKind> Kinds(const CHostData& host) {
    std::vector<CHostCallKind> kinds;
    for (const CHostCall& call : host.Calls()) kinds.push_back(call.Kind);
    return kinds;
  }
};

TEST_F(ExecuteTest, OneCallRunsEveryBarInOrder) {
  const std::vector<double> closes = {10, 11, 12};
  CHostData host(BarsFromCloses(closes));
  host.RecordCalls(true);
  Execute(host);

  using K = CHostCallKind;
  const std::vector<K> expected = {K::Construct,   K::Close, K::PlotNumeric, K::BarCheckout, K::Close,   K::PlotNumeric,
                                   K::BarCheckout, K::Close, K::PlotNumeric, K::BarCheckout, K::Destruct};
  ASSERT_EQ(Kinds(host), expected);
  for (std::size_t i = 1; i + 1 < host.Calls().size(); ++i) {
    const CHostCall& call = host.Calls()[i];
    EXPECT_EQ(call.Data, host.Data());
    EXPECT_EQ(call.CurBar, static_cast<std::int32_t>((i - 1) / 3)) << i;
    EXPECT_EQ(call.DataIndex, 0);
  }
  EXPECT_EQ(host.Calls().front().Data, host.Data());
  EXPECT_EQ(host.Data()->CurBar, 2);
  EXPECT_EQ(host.Data()->MaxLookBack, 8);
  EXPECT_EQ(host.Data()->LookBackExceeded, 1);
  ExpectPlotsMatch(host, closes, 9.0);
  EXPECT_EQ(host.FindPlot("WMA")->Values[1], 459.0 / 45.0);
}

TEST_F(ExecuteTest, LengthComesFromTheFirstInputOnly) {
  const std::vector<double> closes = RandomCloses(60, 1);
  CHostData host(BarsFromCloses(closes));
  CInputRecord first;
  first.Value = 14.0;
  CInputRecord second;
  second.Value = 3.0;
  host.Data()->Params = {first, second};
  Execute(host);
  ExpectPlotsMatch(host, closes, 14.0);
  EXPECT_EQ(host.Data()->MaxLookBack, 13);
}

// The host changes its inputs at the BarCheckout of one bar, in the middle
// of the call: the bars up to it ran with the Length before, those after it
// read the new first input, or 9 when no input is left.
TEST_F(ExecuteTest, LengthIsReadFromTheInputsOnEveryBar) {
  struct Case {
    const char* what;
    std::size_t bars;
    std::uint64_t seed;
    double before;
    std::int32_t changedAt;       // the bar whose BarCheckout changes the inputs
    std::optional<double> input;  // the new first input; none: the inputs emptied
    double after;                 // the Length of the bars after the change
  };
  for (const Case& c : {
           Case{"a new input after bar 11", 30, 4, 9.0, 11, 3.0, 3.0},
           Case{"inputs emptied after bar 7", 20, 5, 4.0, 7, std::nullopt, 9.0},
           Case{"a new input after the first bar", 30, 4, 9.0, 0, 14.0, 14.0},
           Case{"inputs emptied after the first bar", 20, 5, 4.0, 0, std::nullopt, 9.0},
           Case{"a new input after the last bar: no bar reads it", 30, 4, 9.0, 29, 3.0, 3.0},
       }) {
    SCOPED_TRACE(c.what);
    const std::vector<double> closes = RandomCloses(c.bars, c.seed);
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
    ExpectLengthChangeAfter(host, closes, static_cast<std::size_t>(c.changedAt), c.before, c.after);
  }
}

struct StartCase {
  std::int32_t curBar;
  std::size_t bars;
  std::int32_t firstRun;  // -1: no bar runs
  std::int32_t curBarAfter;

  friend std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << "CurBar " << c.curBar << " of " << c.bars << " bars";
  }
};

class ExecuteStartTest : public ExecuteTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ExecuteStartTest, RunsFromCurBarToTheLastBar) {
  const StartCase c = GetParam();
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
    EXPECT_EQ(host.Calls()[1].CurBar, c.firstRun);
    ExpectPlotsMatch(host, closes, 9.0, static_cast<std::size_t>(c.firstRun));
  } else {
    EXPECT_TRUE(host.Plots().empty());
    EXPECT_TRUE(host.Data()->SeriesIndex.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecuteStartTest,
                         ::testing::Values(StartCase{0, 3, 0, 2},     // every bar
                                           StartCase{2, 3, 2, 2},     // the last bar only
                                           StartCase{3, 3, -1, 3},    // at the bar count
                                           StartCase{40, 3, -1, 40},  // past it
                                           StartCase{0, 0, -1, 0},    // no bars
                                           StartCase{-5, 4, 0, 3},    // negative: from bar 0
                                           StartCase{5, 20, 5, 19}    // series made on bar 5
                                           ),
                         [](const ::testing::TestParamInfo<StartCase>& param) {
                           const std::int32_t bar = param.param.curBar;
                           return "CurBar" + std::string(bar < 0 ? "Minus" : "") +
                                  std::to_string(bar < 0 ? -bar : bar) + "Of" + std::to_string(param.param.bars) +
                                  "Bars";
                         });

TEST_F(ExecuteTest, FirstRunOnBarFiveFillsTheSeriesBack) {
  const std::vector<double> closes = RandomCloses(8, 3);
  CHostData host(BarsFromCloses(closes));
  host.Data()->CurBar = 5;
  Execute(host);
  const std::vector<double>& stored = host.Data()->SeriesBuffers.at(0);
  ASSERT_EQ(stored.size(), 8u);
  for (std::size_t bar = 0; bar <= 5; ++bar) EXPECT_EQ(stored[bar], closes[5]);
  EXPECT_EQ(host.FindPlot("WMA")->Values[5], closes[5]);
  EXPECT_EQ(host.Data()->MaxLookBack, 3);
}

TEST_F(ExecuteTest, NullAndIncompleteDataObjects) {
  TestPlugin().Execute()(nullptr);  // returns at once

  CQvBaseData bare;  // no data sources, no host bookkeeping
  bare.CurBar = 4;
  TestPlugin().Execute()(&bare);
  EXPECT_EQ(bare.CurBar, 4);
  EXPECT_TRUE(bare.SeriesIndex.empty());

  CDataSource noRecords;
  bare.DataSources = &noRecords;
  TestPlugin().Execute()(&bare);
  EXPECT_EQ(bare.CurBar, 4);
  EXPECT_TRUE(bare.SeriesIndex.empty());
}

TEST_F(ExecuteTest, LiveCallsAgreeWithOneCall) {
  const std::vector<double> closes = RandomCloses(120, 4);
  for (double length : {9.0, 14.0, 2.5, 0.0, -0.5, 1.0, 30.0}) {
    SCOPED_TRACE(length);
    CHostData whole(BarsFromCloses(closes));
    whole.SetInput(length);
    Execute(whole);

    CHostData live(BarsFromCloses({closes.front()}));
    live.SetInput(length);
    live.RecordCalls(true);
    Execute(live);
    for (std::size_t bar = 1; bar < closes.size(); ++bar) {
      live.AppendBar(BarsFromCloses(closes)[bar]);
      live.ClearCalls();
      Execute(live);
      // The previous last bar runs again, then the new bar.
      ASSERT_EQ(live.CallCount(CHostCallKind::Close), static_cast<std::int64_t>(2 * bar + 1));
      ASSERT_EQ(live.Calls()[1].CurBar, static_cast<std::int32_t>(bar - 1));
      ASSERT_EQ(live.Calls()[4].CurBar, static_cast<std::int32_t>(bar));
    }

    ExpectPlotsMatch(live, closes, length);
    ExpectSameEndState(live, whole, "WMA");
  }
}

TEST_F(ExecuteTest, StoreKeepsOtherSeriesAndGrowsAcrossCalls) {
  const std::vector<double> closes = RandomCloses(30, 5);
  CHostData host(BarsFromCloses(std::vector<double>(closes.begin(), closes.begin() + 10)));
  host.Data()->SeriesIndex["other"] = 0;
  host.Data()->SeriesBuffers.push_back({1.0, 2.0});
  Execute(host);
  for (std::size_t bar = 10; bar < 30; ++bar) host.AppendBar(BarsFromCloses(closes)[bar]);
  Execute(host);

  ASSERT_EQ(host.Data()->SeriesIndex.size(), 2u);
  EXPECT_EQ(host.Data()->SeriesIndex.at("/s_WMA,2"), 1);
  EXPECT_EQ(host.Data()->SeriesBuffers[0], (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(host.Data()->SeriesBuffers[1], closes);
  ExpectPlotsMatch(host, closes, 9.0);
}

TEST_F(ExecuteTest, SeriesStoredUnderANegativeIndexReadsInvalidValues) {
  CHostData host(BarsFromCloses({1.0, 2.0, 3.0}));
  host.Data()->SeriesIndex["/s_WMA,2"] = -1;
  host.SetInput(1.0);
  Execute(host);
  EXPECT_TRUE(host.Data()->SeriesBuffers.empty());
  for (std::int32_t bar = 0; bar < 3; ++bar)
    EXPECT_EQ(host.FindPlot("WMA")->Values[static_cast<std::size_t>(bar)], InvalidValue);
  EXPECT_EQ(host.Data()->MaxLookBack, 0);
}

// A host call that throws on the third bar: the exception leaves SysFuncs,
// crosses the plug-in and reaches the host's caller as it was thrown, the
// function object is destroyed, and the series store holds exactly the
// bars run so far, up to the value the failed bar stored.
TEST_F(ExecuteTest, HostExceptionEndsTheCallAtItsBar) {
  struct Failure {
    CHostCallKind kind;
    std::size_t valuesStored;  // series values in the store after the throw
    std::int64_t checkouts;    // BarCheckout calls counted, the failed one among them
  };
  for (Failure failure : {Failure{CHostCallKind::Close, 2, 2}, Failure{CHostCallKind::PlotNumeric, 3, 2},
                          Failure{CHostCallKind::BarCheckout, 3, 3}}) {
    SCOPED_TRACE(static_cast<int>(failure.kind));
    const std::vector<double> closes = RandomCloses(10, 6);
    CHostData host(BarsFromCloses(closes));
    host.FailOnCall(failure.kind, 3);
    EXPECT_THROW(Execute(host), std::runtime_error);
    EXPECT_EQ(host.CallCount(CHostCallKind::BarCheckout), failure.checkouts);
    EXPECT_EQ(host.CallCount(CHostCallKind::Destruct), 1);
    EXPECT_EQ(host.Data()->CurBar, 2);
    ASSERT_EQ(host.Data()->SeriesBuffers.size(), 1u);
    EXPECT_EQ(host.Data()->SeriesBuffers[0],
              std::vector<double>(closes.begin(), closes.begin() + static_cast<std::ptrdiff_t>(failure.valuesStored)));

    // The host carries on from the failed bar and gets the same plot.
    Execute(host);
    ExpectPlotsMatch(host, closes, 9.0);
    EXPECT_EQ(host.Data()->SeriesBuffers.at(0), closes);
  }
}

// Lengths beyond the usual, over a few bars and, for the extreme ones,
// over many (where a length taken as the bar count would make passes): the
// plot of the plain computation, and for the extreme ones no pass at all,
// every value not-a-number or zero.
TEST_F(ExecuteTest, UnusualLengthsMatchThePlainComputation) {
  enum Plot { AsComputed, AllNan, AllZero };
  struct {
    double length;
    std::size_t bars;
    Plot plot;
  } const cases[] = {
      {0.0, 40, AsComputed},    {-0.5, 40, AsComputed},       {-1.0, 40, AsComputed},       {-3.0, 40, AsComputed},
      {0.25, 40, AsComputed},   {-0.25, 40, AsComputed},      {9.4, 40, AsComputed},        {9.5, 40, AsComputed},
      {2.5, 40, AsComputed},    {std::nan(""), 40, AllNan},   {HUGE_VAL, 40, AllNan},       {-HUGE_VAL, 40, AllZero},
      {1e300, 40, AllNan},      {2147483647.5, 40, AllNan},   {2147483647.5, 1000, AllNan}, {1e300, 1000, AllNan},
      {HUGE_VAL, 1000, AllNan}, {std::nan(""), 1000, AllNan}, {-1e300, 1000, AllZero},      {-HUGE_VAL, 1000, AllZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " over " + std::to_string(c.bars) + " bars");
    const std::vector<double> closes = RandomCloses(c.bars, 7);
    CHostData host(BarsFromCloses(closes));
    host.SetInput(c.length);
    Execute(host);
    ExpectPlotsMatch(host, closes, c.length);
    for (double value : host.FindPlot("WMA")->Values) {
      if (c.plot == AllNan) {
        EXPECT_TRUE(std::isnan(value));
      } else if (c.plot == AllZero) {
        EXPECT_SAME_BITS(value, 0.0);
      }
    }
    EXPECT_EQ(host.Data()->MaxLookBack, reference::LookBack(0, c.length));
    EXPECT_EQ(host.Data()->LookBackExceeded, host.Data()->MaxLookBack > 0 ? 1 : 0);
    EXPECT_EQ(host.Data()->SeriesBuffers.at(0), closes);
  }
}

}  // namespace
