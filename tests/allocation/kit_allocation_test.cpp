// The plug-in kit under allocation failure: every row's Execute, failing
// each allocation in turn, leaves a consistent store and a host that can
// carry on to the plot of a run that never failed; once its series exist,
// running bars allocates nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/allocation/counting_allocator.h"
#include "tests/allocation/fail_every_site.h"
#include "tests/support/plugin_kit.h"
#include "tests/support/price_walk.h"

namespace {

std::vector<CBar> Bars(std::size_t count) {
  CPriceWalk walk;
  walk.First = 80.0;
  walk.Step = 2.0;
  walk.Denominator = 8.0;
  walk.Floor = 1.0;
  walk.Seed = 41;
  return BarsFromCloses(WalkCloses(count, walk));
}

class KitAllocationTest : public ::testing::TestWithParam<CKitPlugin> {};

TEST_P(KitAllocationTest, EverySiteLeavesTheStoreConsistentAndTheHostAbleToCarryOn) {
  const CKitPlugin& plugin = GetParam();
  const ExecuteFunction execute = plugin.Execute();  // loaded before any failure
  const auto run = [execute](CHostData& host) { execute(host.Data()); };
  const std::string series = plugin.Series.front();
  const std::vector<allocation::Scenario> scenarios = {
      {"first call creates the series", [] { return std::make_unique<CHostData>(Bars(150)); }, run, series,
       plugin.Plot},
      {"later call extends the series",
       [execute] {
         const std::vector<CBar> bars = Bars(150);
         auto host = std::make_unique<CHostData>(std::vector<CBar>(bars.begin(), bars.begin() + 70));
         execute(host->Data());
         for (std::size_t bar = 70; bar < bars.size(); ++bar) host->AppendBar(bars[bar]);
         return host;
       },
       run, series, plugin.Plot},
      {"store holding many series",
       [] {
         auto host = std::make_unique<CHostData>(Bars(150));
         CQvBaseData& data = *host->Data();
         for (int i = 0; i < 200; ++i) {
           data.SeriesIndex["kept " + std::to_string(i)] = static_cast<std::int16_t>(i);
           data.SeriesBuffers.emplace_back(static_cast<std::size_t>(i % 5), 2.0);
         }
         data.SeriesBuffers.shrink_to_fit();  // a new series must move the lists
         return host;
       },
       run, series, plugin.Plot},
  };
  for (const allocation::Scenario& scenario : scenarios) {
    EXPECT_GT(allocation::FailEverySite(scenario), 0) << scenario.Name;
    ASSERT_FALSE(::testing::Test::HasFailure()) << scenario.Name;
  }
}

TEST_P(KitAllocationTest, NoAllocationPerBar) {
  const ExecuteFunction execute = GetParam().Execute();  // loaded before counting
  const auto allocations = [execute](CHostData& host) {
    const std::int64_t before = allocation::Count();
    execute(host.Data());
    return allocation::Count() - before;
  };
  CHostData few(Bars(10));
  CHostData many(Bars(4000));
  const std::int64_t forFew = allocations(few);
  EXPECT_EQ(allocations(many), forFew);

  many.Data()->CurBar = 0;  // every bar again, the series there
  EXPECT_EQ(allocations(many), 0);
}

INSTANTIATE_TEST_SUITE_P(Kit, KitAllocationTest, ::testing::ValuesIn(KitPlugins()), KitPluginName());

}  // namespace
