// The bar store gives back every bar added, in order, however it grew:
// one reserved vector, a reservation that fell short, or pieces.

#include "tools/wma_run/input/bar_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(BarStore, TakesBackEveryBarInOrder) {
  struct Case {
    std::size_t bars;
    std::size_t reserveAt;  // reserve after this many bars; none when above bars
    std::size_t reserve;
  };
  const std::size_t many = (std::size_t{1} << 20) + 1030;  // into a third piece
  for (const Case& c : {Case{1, 2, 0}, Case{1024, 2000, 0}, Case{1025, 2000, 0}, Case{many, many + 1, 0},
                        Case{5000, 1024, 5000}, Case{5000, 1024, 2000}, Case{5000, 0, 10}}) {
    CBarStore store;
    for (std::size_t bar = 0; bar < c.bars; ++bar) {
      if (bar == c.reserveAt) store.Reserve(c.reserve);
      CBar added;
      added.Date = static_cast<std::int32_t>(bar);
      added.Close = static_cast<double>(bar) / 4;
      store.Add(added);
    }
    ASSERT_EQ(store.size(), c.bars);
    const std::vector<CBar> bars = store.Take();
    EXPECT_EQ(store.size(), 0u);
    ASSERT_EQ(bars.size(), c.bars);
    std::size_t wrong = 0;
    for (std::size_t bar = 0; bar < c.bars; ++bar) {
      if (bars[bar].Date != static_cast<std::int32_t>(bar) || bars[bar].Close != static_cast<double>(bar) / 4) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << c.bars << " bars";
  }
}

}  // namespace
