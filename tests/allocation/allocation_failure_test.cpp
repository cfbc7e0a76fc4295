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
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/same_end_state.h"

namespace {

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

struct Scenario {
  std::string Name;
  // Builds the host as the failing call finds it.
  std::function<std::unique_ptr<CHostData>()> Setup;
  // What the host calls: Execute, or the formula body with a prefix.
  std::function<void(CHostData&)> Run;
  // Where the run keeps the closes.
  std::string SeriesName;
};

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

struct Snapshot {
  std::map<std::string, std::int16_t> Index;
  std::vector<std::vector<double>> Buffers;
  std::int32_t CurBar;
  std::int32_t MaxLookBack;

  explicit Snapshot(const CQvBaseData& data)
      : Index(data.SeriesIndex), Buffers(data.SeriesBuffers), CurBar(data.CurBar), MaxLookBack(data.MaxLookBack) {}
};

void ExpectConsistentStore(const CQvBaseData& data) {
  std::set<std::int16_t> used;
  for (const auto& [name, index] : data.SeriesIndex) {
    if (index < 0) continue;
    EXPECT_LT(static_cast<std::size_t>(index), data.SeriesBuffers.size()) << "a name without a list: " << name;
    EXPECT_TRUE(used.insert(index).second) << "two names share list " << index;
  }
  EXPECT_EQ(used.size(), data.SeriesBuffers.size()) << "a list without a name";
}

// Lists that existed before are unchanged before the first bar run, and
// otherwise unchanged or grown by whole values; the look-back never falls.
void ExpectNothingLost(const Snapshot& before, const CQvBaseData& after) {
  ASSERT_GE(after.SeriesBuffers.size(), before.Buffers.size());
  const auto first = static_cast<std::size_t>(before.CurBar < 0 ? 0 : before.CurBar);
  for (std::size_t i = 0; i < before.Buffers.size(); ++i) {
    const std::vector<double>& old = before.Buffers[i];
    const std::vector<double>& now = after.SeriesBuffers[i];
    ASSERT_GE(now.size(), old.size()) << "list " << i << " shrank";
    for (std::size_t bar = 0; bar < old.size() && bar < first; ++bar) EXPECT_EQ(now[bar], old[bar]);
  }
  for (const auto& [name, index] : before.Index) {
    ASSERT_EQ(after.SeriesIndex.count(name), 1u) << name;
    EXPECT_EQ(after.SeriesIndex.at(name), index) << name;
  }
  EXPECT_GE(after.MaxLookBack, before.MaxLookBack);
}

// Fails each allocation in turn; returns how many sites the run reached.
std::int64_t FailEverySite(const Scenario& scenario) {
  auto clean = scenario.Setup();
  scenario.Run(*clean);
  // The run that never fails keeps a close for every bar under the series name.
  const auto stored = clean->Data()->SeriesIndex.find(scenario.SeriesName);
  if (stored == clean->Data()->SeriesIndex.end()) {
    ADD_FAILURE() << scenario.Name << ": no series " << scenario.SeriesName;
    return 0;
  }
  const std::vector<double>& closes = clean->Data()->SeriesBuffers.at(static_cast<std::size_t>(stored->second));
  EXPECT_EQ(closes.size(), static_cast<std::size_t>(clean->BarCount())) << scenario.Name;
  EXPECT_EQ(closes.back(), clean->Bars().back().Close) << scenario.Name;
  for (std::int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(scenario.Name + ", allocation " + std::to_string(nth));
    auto host = scenario.Setup();
    const Snapshot before(*host->Data());
    bool threw = false;
    allocation::FailAfter(nth);
    try {
      scenario.Run(*host);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool reached = allocation::FailureReached();
    allocation::FailAfter(0);
    if (!reached) {
      EXPECT_FALSE(threw);
      ExpectSameEndState(*host, *clean, "WMA");
      return nth - 1;
    }
    EXPECT_TRUE(threw) << "the allocation failure did not reach the caller";
    ExpectConsistentStore(*host->Data());
    ExpectNothingLost(before, *host->Data());
    const std::int32_t curBar = host->Data()->CurBar;
    const std::int32_t first = before.CurBar < 0 ? 0 : before.CurBar;
    EXPECT_TRUE(curBar == before.CurBar || (curBar >= first && curBar < host->BarCount())) << curBar;

    scenario.Run(*host);  // the host carries on
    ExpectConsistentStore(*host->Data());
    ExpectSameEndState(*host, *clean, "WMA");
    if (::testing::Test::HasFailure()) return nth;
  }
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  scenarios.push_back({"first call creates the series",
                       [] { return std::make_unique<CHostData>(BarsFromCloses(Closes(200))); }, RunExecute,
                       "/s_WMA,2"});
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
                       RunExecute, "/s_WMA,2"});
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
                       RunExecute, "/s_WMA,2"});
  const std::string prefix(40, 'p');  // past the short-string buffer: every name allocates
  scenarios.push_back({"non-empty name prefix", [] { return std::make_unique<CHostData>(BarsFromCloses(Closes(60))); },
                       [prefix](CHostData& host) { RunWithPrefix(host, prefix); }, prefix + "/s_WMA,2"});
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
