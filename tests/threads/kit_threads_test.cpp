// The plug-in kit on many threads: every row's Execute from sixteen
// threads at once, each on a data object of its own, ends every object
// bit-equal to the same work done on one thread (and, under the tsan
// preset, shares no data between the calls).

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/plugin_kit.h"
#include "tests/support/same_end_state.h"
#include "tests/threads/chart_life.h"

namespace {

class KitThreadsTest : public ::testing::TestWithParam<CKitPlugin> {};

TEST_P(KitThreadsTest, DataObjectsOfTheirOwnOnManyThreadsMatchOneThread) {
  const ExecuteFunction execute = GetParam().Execute();
  std::vector<std::vector<CBar>> bars;
  std::vector<std::unique_ptr<CHostData>> alone;
  std::vector<std::unique_ptr<CHostData>> together;
  for (int chart = 0; chart < charts::Charts; ++chart) {
    bars.push_back(BarsFromCloses(charts::ChartCloses(chart)));
    alone.push_back(std::make_unique<CHostData>());
    charts::RunChart(execute, *alone.back(), bars.back(), chart);
    together.push_back(std::make_unique<CHostData>());
  }

  charts::CStartingLine start(charts::Charts);
  std::vector<std::thread> threads;
  for (int chart = 0; chart < charts::Charts; ++chart) {
    threads.emplace_back([&, chart] {
      start.Arrive();
      const auto at = static_cast<std::size_t>(chart);
      charts::RunChart(execute, *together[at], bars[at], chart);
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (std::size_t at = 0; at < together.size(); ++at) {
    SCOPED_TRACE(at);
    ExpectSameEndState(*together[at], *alone[at], GetParam().Plot);
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, KitThreadsTest, ::testing::ValuesIn(KitPlugins()), KitPluginName());

}  // namespace
