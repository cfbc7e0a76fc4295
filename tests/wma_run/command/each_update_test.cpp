// The updates of a forming bar are counted without wrapping: each range,
// the top of the unsigned range too, gives its ticks once, in order, and
// ends.

#include "tools/wma_run/command/each_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned Top = std::numeric_limits<unsigned>::max();

TEST(EachUpdate, GivesEveryTickFromFirstToLastOnceAndEnds) {
  struct Case {
    unsigned First, Last;
  };
  for (const Case& c : {Case{2, 1}, Case{1, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{2, 5}, Case{0, 3},
                        Case{Top - 3, Top}, Case{Top - 1, Top}, Case{Top, Top}, Case{Top, Top - 1}, Case{2, 1000}}) {
    SCOPED_TRACE(std::to_string(c.First) + " to " + std::to_string(c.Last));
    // The ticks counted in a type wide enough that its count cannot wrap.
    std::vector<unsigned> expected;
    for (std::uint64_t tick = c.First; tick <= c.Last; ++tick) expected.push_back(static_cast<unsigned>(tick));
    std::vector<unsigned> seen;
    EachUpdate(c.First, c.Last, [&](unsigned tick) {
      // A count that wraps would run on: stop it at the first tick too many.
      if (seen.size() == expected.size()) throw std::logic_error("a tick past the last");
      seen.push_back(tick);
    });
    EXPECT_EQ(seen, expected);
  }
}

}  // namespace
