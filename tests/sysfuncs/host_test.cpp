// The stand-in host: what its Close and PlotNumeric answer and keep, and how
// it observes calls (recording, counting, injected failures).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/invalid_value.h"
#include "host/sys_funcs.h"
#include "sysfuncs/host_data.h"
#include "tests/support/price_walk.h"

namespace {

// Each test gets a new host with four bars and one function object working on it, so calls, lines
// and injected failures do not carry over between tests.
class StandInHostTest : public ::testing::Test {
 protected:
  // The closes are 1, 2, 3 and 4 on bars 0 to 3, so a close is its bar number plus one. Building
  // funcs_ already counts as one Construct call.
  StandInHostTest() : host_(BarsFromCloses(RisingCloses(4, 1.0))), funcs_(host_.Data()) {}

  // Plots on the given bar by moving CurBar there first; CurBar stays on that bar afterwards.
  double Plot(std::int32_t bar, const std::string& name, double value) {
    Data().CurBar = bar;
    return funcs_.PlotNumeric(name, value, 0.0, -1, 0);
  }
  // The same object funcs_ was given, so what a test sets here is what the next call sees.
  CQvBaseData& Data() { return *host_.Data(); }

  // Has to stay declared before funcs_: it is built first, since funcs_ takes its data object, and
  // destroyed last.
  CHostData host_;
  CSystemFuncs funcs_;
};

TEST_F(StandInHostTest, CloseAnswersInvalidValueForMissingBarsAndSources) {
  struct {
    std::int32_t source;
    std::int32_t bar;
    double close;
  } const cases[] = {{0, 0, 1.0},           {0, 3, 4.0},          {0, 4, InvalidValue},
                     {0, -1, InvalidValue}, {1, 0, InvalidValue}, {-1, 0, InvalidValue}};
  // Bar 3 is the last one and answers 4.0, bar 4 is one past the end. Sources 1 and -1 have no
  // bars here, so even bar 0 is missing there.
  for (const auto& c : cases) {
    Data().DataIndex = c.source;
    Data().CurBar = c.bar;
    EXPECT_EQ(funcs_.Close(), c.close) << "source " << c.source << ", bar " << c.bar;
  }
}

// A line spans the bars of data source 0 and grows with them; names of one
// size that differ in a byte keep apart.
TEST_F(StandInHostTest, LinesSpanTheBarsAndGrowWithThem) {
  EXPECT_EQ(Plot(2, "WMA", 1.5), 1.5);
  Plot(2, "WMB", 2.5);
  Plot(0, "WMA", 3.5);
  Plot(2, "WMA", 4.5);  // overwrites
  Plot(4, "WMA", 9.0);  // no bar 4: dropped
  Plot(-1, "WMA", 9.0);

  const CHostPlot* wma = host_.FindPlot("WMA");
  const CHostPlot* wmb = host_.FindPlot("WMB");
  ASSERT_NE(wma, nullptr);
  ASSERT_NE(wmb, nullptr);
  // Plotted holds one flag a bar: WMA was plotted on bars 0 and 2. The dropped plots on bars 4 and
  // -1 leave no trace and do not lengthen the line.
  EXPECT_EQ(wma->Plotted, (std::vector<unsigned char>{1, 0, 1, 0}));
  EXPECT_EQ(wmb->Plotted, (std::vector<unsigned char>{0, 0, 1, 0}));
  ASSERT_EQ(wma->Values.size(), 4u);
  EXPECT_EQ(wma->Values[0], 3.5);
  // A bar inside the line without a plot holds a not-a-number, not a zero that could pass for a
  // plotted value.
  EXPECT_TRUE(std::isnan(wma->Values[1]));
  EXPECT_EQ(wma->Values[2], 4.5);
  EXPECT_EQ(wmb->Values[2], 2.5);

  // Now bar 4 exists, so the same plot that was dropped above is kept.
  host_.AppendBar(BarsFromCloses({5.0}).front());
  Plot(4, "WMA", 6.5);
  // Looked up again, so the test does not depend on the earlier pointer outliving the append.
  wma = host_.FindPlot("WMA");
  EXPECT_TRUE(wma->Has(4));
  EXPECT_EQ(wma->Values[4], 6.5);
  EXPECT_FALSE(host_.FindPlot("WMB")->Has(4));
  // Six plots before the append and one after it: dropped and overwriting calls count as well.
  EXPECT_EQ(host_.CallCount(CHostCallKind::PlotNumeric), 7);
}

TEST_F(StandInHostTest, UpdatingTheLastBarChangesItAloneInPlace) {
  CBar forming = BarsFromCloses({9.0}).front();
  forming.High = 9.5;
  forming.Volume = 1200.0;
  Data().CurBar = 3;
  // The address of the bars, to show below that the update writes into the existing storage.
  const CBar* before = host_.Bars().data();
  host_.UpdateLastBar(forming);

  EXPECT_EQ(host_.BarCount(), 4);
  EXPECT_EQ(host_.Bars().data(), before);
  EXPECT_EQ(Data().CurBar, 3);
  EXPECT_EQ(funcs_.Close(), 9.0);
  EXPECT_EQ(host_.Bars().back().High, 9.5);
  EXPECT_EQ(host_.Bars().back().Volume, 1200.0);
  Data().CurBar = 2;
  EXPECT_EQ(funcs_.Close(), 3.0);

  CHostData empty;
  // With no bar to update the call throws, and it must not add one instead.
  EXPECT_THROW(empty.UpdateLastBar(forming), std::out_of_range);
  EXPECT_EQ(empty.BarCount(), 0);
}

TEST_F(StandInHostTest, PlotsUnderSeveralNamesKeepTheirLines) {
  for (const CBar& bar : BarsFromCloses({5.0, 6.0, 7.0})) host_.AppendBar(bar);
  // Alternating names, short and long (a long one twice running), and names
  // that share a beginning.
  const std::string names[] = {"A", "B", "A", "a long plot name", "a long plot name", "AB", "B"};
  // Bar n gets the value 10 + n, so a value that landed on another bar or line would be noticed.
  for (std::int32_t bar = 0; bar < 7; ++bar) Plot(bar, names[bar], 10.0 + bar);

  // Seven plots under four different names make four lines, in the order in which each name was
  // first plotted.
  ASSERT_EQ(host_.Plots().size(), 4u);
  EXPECT_EQ(host_.Plots()[0].Name, "A");
  EXPECT_EQ(host_.Plots()[1].Name, "B");
  EXPECT_EQ(host_.Plots()[2].Name, "a long plot name");
  EXPECT_EQ(host_.Plots()[3].Name, "AB");
  for (std::int32_t bar = 0; bar < 7; ++bar) {
    const CHostPlot* line = host_.FindPlot(names[bar]);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->Has(bar));
    EXPECT_EQ(line->Values[static_cast<std::size_t>(bar)], 10.0 + bar);
    // Each bar was plotted under one name only, so all the other lines must be empty there: bar 2,
    // for example, belongs to "A" alone.
    for (const CHostPlot& other : host_.Plots()) {
      if (&other != line) {
        EXPECT_FALSE(other.Has(bar)) << other.Name << " on bar " << bar;
      }
    }
  }
}

TEST_F(StandInHostTest, RecordsCallsWithTheDataObjectAsTheCallFoundIt) {
  host_.RecordCalls(true);
  Data().CurBar = 2;
  Data().DataIndex = 0;
  Data().MaxLookBack = 5;
  Data().LookBackExceeded = 1;
  funcs_.Close();
  funcs_.PlotNumeric("Line", 1.25, -2.5, 7, -8);
  funcs_.BarCheckout();
  host_.RecordCalls(false);
  funcs_.Close();  // counted, not recorded

  ASSERT_EQ(host_.Calls().size(), 3u);
  // Refers into the host's list of calls, so it may be used only until ClearCalls below.
  const CHostCall& plot = host_.Calls()[1];
  EXPECT_EQ(host_.Calls()[0].Kind, CHostCallKind::Close);
  EXPECT_EQ(plot.Kind, CHostCallKind::PlotNumeric);
  EXPECT_EQ(host_.Calls()[2].Kind, CHostCallKind::BarCheckout);
  for (const CHostCall& call : host_.Calls()) {
    EXPECT_EQ(call.Data, host_.Data());
    EXPECT_EQ(call.CurBar, 2);
    EXPECT_EQ(call.MaxLookBack, 5);
    EXPECT_EQ(call.LookBackExceeded, 1);
  }
  EXPECT_EQ(plot.PlotName, "Line");
  EXPECT_EQ(plot.Value, 1.25);
  EXPECT_EQ(plot.Second, -2.5);
  EXPECT_EQ(plot.A, 7);
  EXPECT_EQ(plot.B, -8);
  // Switching recording off stops the list but not the counters: one Close was recorded, one was
  // not.
  EXPECT_EQ(host_.CallCount(CHostCallKind::Close), 2);
  host_.ClearCalls();
  EXPECT_TRUE(host_.Calls().empty());
}

// FailOnCall(kind, n) makes the nth call of that kind from now on throw,
// once, and leaves the other kinds alone.
TEST_F(StandInHostTest, InjectedFailureHitsTheNthCallOfItsKindOnce) {
  // Pairs each kind with a call that triggers it; the lambdas capture nothing, so they convert to
  // plain function pointers.
  struct {
    CHostCallKind kind;
    void (*call)(CSystemFuncs&);
  } const kinds[] = {
      {CHostCallKind::Close, [](CSystemFuncs& funcs) { funcs.Close(); }},
      {CHostCallKind::PlotNumeric, [](CSystemFuncs& funcs) { funcs.PlotNumeric("Line", 1.0, 0.0, -1, 0); }},
      {CHostCallKind::BarCheckout, [](CSystemFuncs& funcs) { funcs.BarCheckout(); }},
  };
  for (const auto& failing : kinds) {
    SCOPED_TRACE(static_cast<int>(failing.kind));
    // Counts from here, not from the start of the test: PlotNumeric has already run once when its
    // turn comes, yet its next call passes, the second throws and the third passes again.
    host_.FailOnCall(failing.kind, 2);
    for (const auto& other : kinds) {
      if (other.kind != failing.kind) {
        EXPECT_NO_THROW(other.call(funcs_));
      }
    }
    EXPECT_NO_THROW(failing.call(funcs_));
    EXPECT_THROW(failing.call(funcs_), std::runtime_error);
    EXPECT_NO_THROW(failing.call(funcs_));
  }

  // Turned off before it is reached, it never fires.
  host_.FailOnCall(CHostCallKind::Close, 1);
  host_.FailOnCall(CHostCallKind::Close, 0);
  EXPECT_NO_THROW(funcs_.Close());
}

TEST_F(StandInHostTest, ConstructorCanFailAndDestructorNever) {
  // The next construction fails; the one made for funcs_ in the fixture lies before this and does
  // not count.
  host_.FailOnCall(CHostCallKind::Construct, 1);
  EXPECT_THROW(CSystemFuncs failing(host_.Data()), std::runtime_error);
  host_.FailOnCall(CHostCallKind::Destruct, 1);
  // The braces end the object's life inside the checked statement, so its destructor is covered
  // too. An exception leaving a destructor would normally end the program.
  EXPECT_NO_THROW({ CSystemFuncs quiet(host_.Data()); });
  // funcs_ of the fixture, failing and quiet: a construction that throws is counted as well.
  EXPECT_EQ(host_.CallCount(CHostCallKind::Construct), 3);
  // The object whose constructor threw was never made, so never destroyed.
  EXPECT_EQ(host_.CallCount(CHostCallKind::Destruct), 1);
}

TEST_F(StandInHostTest, RunsTheBetweenBarsActionAtEveryBarCheckout) {
  int runs = 0;
  host_.AtBarCheckout([&runs] { ++runs; });
  funcs_.BarCheckout();
  funcs_.BarCheckout();
  // An empty function removes the action, which refers to the local runs and must not be called
  // once that is gone. The third checkout is therefore counted but runs nothing.
  host_.AtBarCheckout({});
  funcs_.BarCheckout();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(host_.CallCount(CHostCallKind::BarCheckout), 3);
}

}  // namespace
