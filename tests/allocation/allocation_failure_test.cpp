// Running out of memory at every allocation the plug-in makes: each
// scenario fails allocation 1, 2, 3, ... until a run no longer reaches the
// failure, and after every failed run checks that the host got the
// exception, that the series store is consistent, and that the host can
// carry on to exactly the plot of a run that never failed.
//
// Also: once a series exists, running bars allocates nothing.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "formulas/wma.h"
#include "sysfuncs/host_data.h"
#include "tests/allocation/counting_allocator.h"
#include "tests/allocation/fail_every_site.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/same_end_state.h"

namespace {

using allocation::FailEverySite;
using allocation::Scenario;

// Closes in quarters, a walk from 100.
std::vector<double> Closes(std::size_t count) {
  CPriceWalk walk;
  walk.First = 100.0;
  walk.Step = 3.0;
  walk.Denominator = 4.0;
  walk.Floor = 1.0;
  walk.Seed = 37;
  return WalkCloses(count, walk);
}

void RunExecute(CHostData& host) { TestPlugin().Execute()(host.Data()); }

// Execute's loop around the formula body, with a name prefix of its own.
void RunWithPrefix(CHostData& host, const std::string& prefix) {
  CSystemFuncs funcs(host.Data());
  CQvBaseData& data = *host.Data();
  for (std::int32_t bar = data.CurBar < 0 ? 0 : data.CurBar; bar < host.BarCount(); ++bar) {
    data.CurBar = bar;
    CalcWMA(&funcs, prefix, 9.0);
    funcs.BarCheckout();
  }
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  scenarios.push_back({"first call creates the series",
                       [] { return std::make_unique<CHostData>(BarsFromCloses(Closes(200))); }, RunExecute, "/s_WMA,2",
                       "WMA"});
  scenarios.push_back({"later call extends the series",
                       [] {
                         const std::vector<double> closes = Closes(200);
                         auto host = std::make_unique<CHostData>(
                             BarsFromCloses(std::vector<double>(closes.begin(), closes.begin() + 100)));
                         RunExecute(*host);
                         const std::vector<CBar> bars = BarsFromCloses(closes);
                         for (std::size_t bar = 100; bar < bars.size(); ++bar) host->AppendBar(bars[bar]);
                         return host;
                       },
                       RunExecute, "/s_WMA,2", "WMA"});
  scenarios.push_back({"store holding many series",
                       [] {
                         auto host = std::make_unique<CHostData>(BarsFromCloses(Closes(200)));
                         CQvBaseData& data = *host->Data();
                         for (int i = 0; i < 300; ++i) {
                           data.SeriesIndex["series number " + std::to_string(i)] = static_cast<std::int16_t>(i);
                           data.SeriesBuffers.emplace_back(static_cast<std::size_t>(i % 7), 1.0);
                         }
                         data.SeriesIndex["unlisted"] = -1;
                         data.SeriesBuffers.shrink_to_fit();  // a new series must move the lists
                         return host;
                       },
                       RunExecute, "/s_WMA,2", "WMA"});
  const std::string prefix(40, 'p');  // past the short-string buffer: every name allocates
  scenarios.push_back({"non-empty name prefix", [] { return std::make_unique<CHostData>(BarsFromCloses(Closes(60))); },
                       [prefix](CHostData& host) { RunWithPrefix(host, prefix); }, prefix + "/s_WMA,2", "WMA"});
  return scenarios;
}

TEST(AllocationFailure, EverySiteLeavesTheStoreConsistentAndTheHostAbleToCarryOn) {
  for (const Scenario& scenario : Scenarios()) {
    const std::int64_t sites = FailEverySite(scenario);
    std::cout << "[ sites    ] " << scenario.Name << ": " << sites << " allocations failed in turn\n";
    ::testing::Test::RecordProperty(scenario.Name, std::to_string(sites));
    EXPECT_GT(sites, 0) << scenario.Name;
    ASSERT_FALSE(::testing::Test::HasFailure()) << scenario.Name;
  }
}

// Allocations made by one Execute call on host.
std::int64_t AllocationsOfExecute(CHostData& host) {
  const ExecuteFunction execute = TestPlugin().Execute();  // loaded before counting
  const std::int64_t before = allocation::Count();
  execute(host.Data());
  return allocation::Count() - before;
}

TEST(Allocation, NoAllocationPerBar) {
  // A first call allocates a fixed number of times (the series, its entry,
  // the host's plot line), however many bars it runs.
  CHostData few(BarsFromCloses(Closes(10)));
  CHostData many(BarsFromCloses(Closes(5000)));
  const std::int64_t forFew = AllocationsOfExecute(few);
  EXPECT_EQ(AllocationsOfExecute(many), forFew);
  EXPECT_LE(forFew, 8);

  // Once the series exists, running every bar again allocates nothing.
  many.Data()->CurBar = 0;
  EXPECT_EQ(AllocationsOfExecute(many), 0);
}

}  // namespace
