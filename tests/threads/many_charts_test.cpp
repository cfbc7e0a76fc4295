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

namespace {

constexpr int Charts = 16;
constexpr std::size_t BarsPerChart = 3000;

// Closes in cents, a walk of each chart's own.
std::vector<double> ChartCloses(int chart) {
  CPriceWalk walk;
  walk.First = 20.0 + chart;
  walk.Step = 1.0;
  walk.Denominator = 100.0;
  walk.Seed = static_cast<std::uint64_t>(chart) + 1;
  return WalkCloses(BarsPerChart, walk);
}

// One chart's life: a first history, then bars arriving a few at a time,
// Execute called after each arrival, with the chart's own Length.
void RunChart(ExecuteFunction execute, CHostData& host, const std::vector<CBar>& bars, int chart) {
  host.SetInput(2.0 + chart);
  const std::size_t first = 500 + static_cast<std::size_t>(chart) * 10;
  for (std::size_t bar = 0; bar < first; ++bar) host.AppendBar(bars[bar]);
  execute(host.Data());
  for (std::size_t bar = first; bar < bars.size();) {
    const std::size_t arriving = 1 + bar % 3;
    for (std::size_t i = 0; i < arriving && bar < bars.size(); ++i, ++bar) host.AppendBar(bars[bar]);
    execute(host.Data());
  }
}

// Starts every thread's work at once, so that the calls overlap.
class CStartingLine {
 public:
  explicit CStartingLine(int threads) : Waiting_(threads) {}
  void Arrive() {
    Waiting_.fetch_sub(1);
    while (Waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> Waiting_;
};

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
