// The bar store gives back every bar added, in order, however it grew:
// one reserved vector, a reservation that fell short, or pieces.

#include "tools/wma_run/input/bar_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct CFill {
  std::size_t bars;
  std::size_t reserveAt;  // reserve after this many bars; none when above bars
  std::size_t reserve;
};

void Fill(CBarStore& store, const CFill& c) {
  for (std::size_t bar = 0; bar < c.bars; ++bar) {
    if (bar == c.reserveAt) store.Reserve(c.reserve);
    CBar added;
    added.Date = static_cast<std::int32_t>(bar);
    added.Close = static_cast<double>(bar) / 4;
    store.Add(added);
  }
}

// A live run frees each piece once the host holds its bars, so the pieces
// of a store that never reserved stay small; they hold every bar, in order.
TEST(BarStore, TakesBackItsPiecesSmallAndInOrder) {
  const std::size_t many = (std::size_t{1} << 20) * 2 + 1030;  // into a fourth piece
  for (const CFill& c : {CFill{1, 2, 0}, CFill{1025, 2000, 0}, CFill{many, many + 1, 0}}) {
    CBarStore store;
    Fill(store, c);
    const CBarPieces pieces = store.TakePieces();
    EXPECT_EQ(store.size(), 0u);
    std::size_t next = 0;
    std::size_t wrong = 0;
    for (const std::vector<CBar>& piece : pieces) {
      EXPECT_LE(piece.size(), std::size_t{1} << 20);
      for (const CBar& bar : piece) {
        if (bar.Date != static_cast<std::int32_t>(next) || bar.Close != static_cast<double>(next) / 4) ++wrong;
        ++next;
      }
    }
    EXPECT_EQ(next, c.bars);
    EXPECT_EQ(wrong, 0u) << c.bars << " bars";
    EXPECT_EQ(JoinBars(pieces).size(), c.bars);
  }
}

TEST(BarStore, TakesBackEveryBarInOrder) {
  const std::size_t many = (std::size_t{1} << 20) + 1030;  // into a third piece
  for (const CFill& c : {CFill{1, 2, 0}, CFill{1024, 2000, 0}, CFill{1025, 2000, 0}, CFill{many, many + 1, 0},
                         CFill{5000, 1024, 5000}, CFill{5000, 1024, 2000}, CFill{5000, 0, 10}}) {
    CBarStore store;
    Fill(store, c);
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
