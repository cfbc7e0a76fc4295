// Running out of memory at every allocation a run makes: the scenario's
// run fails allocation 1, 2, 3, ... until it no longer reaches the failure,
// and after every failed run the checks below hold. For the allocation
// tests of WMA and of the plug-in kit.
#ifndef WMA_TESTS_ALLOCATION_FAIL_EVERY_SITE_H_
#define WMA_TESTS_ALLOCATION_FAIL_EVERY_SITE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/allocation/counting_allocator.h"
#include "tests/support/same_end_state.h"

namespace allocation {

struct Scenario {
  std::string Name;
  // Builds the host as the failing call finds it.
  std::function<std::unique_ptr<CHostData>()> Setup;
  // What the host calls: Execute, or the formula body with a prefix.
  std::function<void(CHostData&)> Run;
  // Where the run keeps the closes.
  std::string SeriesName;
  // The line the run plots.
  std::string Plot;
};

struct Snapshot {
  std::map<std::string, std::int16_t> Index;
  std::vector<std::vector<double>> Buffers;
  std::int32_t CurBar;
  std::int32_t MaxLookBack;

  explicit Snapshot(const CQvBaseData& data)
      : Index(data.SeriesIndex), Buffers(data.SeriesBuffers), CurBar(data.CurBar), MaxLookBack(data.MaxLookBack) {}
};

inline void ExpectConsistentStore(const CQvBaseData& data) {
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
inline void ExpectNothingLost(const Snapshot& before, const CQvBaseData& after) {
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
inline std::int64_t FailEverySite(const Scenario& scenario) {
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
    FailAfter(nth);
    try {
      scenario.Run(*host);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool reached = FailureReached();
    FailAfter(0);
    if (!reached) {
      EXPECT_FALSE(threw);
      ExpectSameEndState(*host, *clean, scenario.Plot);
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
    ExpectSameEndState(*host, *clean, scenario.Plot);
    if (::testing::Test::HasFailure()) return nth;
  }
}

}  // namespace allocation

#endif  // WMA_TESTS_ALLOCATION_FAIL_EVERY_SITE_H_
