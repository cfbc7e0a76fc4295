// Many charts at once: a host runs the plug-in from many threads, each on a
// data object of its own, bars arriving between calls. Every object must
// end bit-equal to the same work done on one thread. Run under
// ThreadSanitizer (the tsan preset), which reports any data the calls
// share.
//
// DISABLED_OneSharedObjectIsARace is the control: it breaks the rule that
// calls on one data object are made one at a time, so ThreadSanitizer must
// report it. It is not run by default; run it by hand with
// --gtest_also_run_disabled_tests under the tsan preset.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/same_end_state.h"
#include "tests/threads/chart_life.h"

namespace {

using charts::BarsPerChart;
using charts::ChartCloses;
using charts::Charts;
using charts::CStartingLine;
using charts::RunChart;

TEST(ManyChartsTest, SixteenThreadsOnDataObjectsOfTheirOwnMatchOneThread) {
  const ExecuteFunction execute = TestPlugin().Execute();
  std::vector<std::vector<CBar>> bars;
  for (int chart = 0; chart < Charts; ++chart) bars.push_back(BarsFromCloses(ChartCloses(chart)));

  std::vector<std::unique_ptr<CHostData>> alone;
  for (int chart = 0; chart < Charts; ++chart) {
    alone.push_back(std::make_unique<CHostData>());
    RunChart(execute, *alone.back(), bars[static_cast<std::size_t>(chart)], chart);
  }

  std::vector<std::unique_ptr<CHostData>> together;
  for (int chart = 0; chart < Charts; ++chart) together.push_back(std::make_unique<CHostData>());
  CStartingLine start(Charts);
  std::vector<std::thread> threads;
  for (int chart = 0; chart < Charts; ++chart) {
    threads.emplace_back([&, chart] {
      start.Arrive();
      const auto at = static_cast<std::size_t>(chart);
      RunChart(execute, *together[at], bars[at], chart);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int chart = 0; chart < Charts; ++chart) {
    SCOPED_TRACE(chart);
    const auto at = static_cast<std::size_t>(chart);
    ASSERT_EQ(together[at]->BarCount(), static_cast<std::int32_t>(BarsPerChart));
    ExpectSameEndState(*together[at], *alone[at], "WMA");
  }
}

TEST(ManyChartsTest, DISABLED_OneSharedObjectIsARace) {
  const ExecuteFunction execute = TestPlugin().Execute();
  CHostData shared(BarsFromCloses(ChartCloses(0)));
  CStartingLine start(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      start.Arrive();
      for (int call = 0; call < 20; ++call) execute(shared.Data());
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
