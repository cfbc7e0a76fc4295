// The room given ahead of the bars of an input of known size: the bars the
// rest of the input holds at the rate of the rows so far, and up to a
// quarter more; never more than the rest could hold at a byte a field; none
// when the size is not known; estimated again each time the bars double,
// giving back room more than twice the new estimate.

#include "tools/wma_run/input/bar_room.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

void AddBars(CBarStore& bars, CDateTexts& dates, std::size_t count) {
  while (bars.size() < count) {
    bars.Add(CBar());
    dates.Append("2024-01-02");
  }
}

struct RoomCase {
  const char* what;
  std::uint64_t size;  // of the input, 0 when not known
  std::size_t columns;
  std::uint64_t firstRowAt;
  std::uint64_t at;  // bytes read when the room is made, with 1024 bars
};

TEST(BarRoom, TheRestAtTheRateSoFarAndAQuarterMore) {
  const RoomCase cases[] = {
      {"TenBytesABar", 100000, 2, 0, 10240},
      {"AfterAHeader", 100032, 2, 32, 10272},
      {"SixColumns", 5000000, 6, 40, 40 + 1024 * 45},
      // So short a rate that the rest at a byte a field is less.
      {"ByteAField", 1000000, 2, 0, 1024},
      {"ByteAFieldSixColumns", 1000000, 6, 0, 1024},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.what);
    CBarStore bars;
    CDateTexts dates;
    AddBars(bars, dates, 1024);
    CBarRoom room(c.size, c.firstRowAt, c.columns, true);
    ASSERT_TRUE(room.Due(1024));
    room.Make(c.at, bars, dates);
    const double rest = static_cast<double>(c.size - c.at);
    const double atTheRate = rest * 1024 / static_cast<double>(c.at - c.firstRowAt);
    const double mostTheRestHolds = rest / static_cast<double>(c.columns + 1);
    const double low = std::min(atTheRate, mostTheRestHolds - 1);
    const double high = std::min(atTheRate * 1.25, mostTheRestHolds) + 1;
    EXPECT_GE(static_cast<double>(bars.Room()), 1024 + low);
    EXPECT_LE(static_cast<double>(bars.Room()), 1024 + high);
    EXPECT_EQ(bars.size(), 1024u);
  }
}

TEST(BarRoom, NoneWithoutASizeOrForBarsLeftInPieces) {
  const struct {
    const char* what;
    std::uint64_t size;
    bool joinBars;
  } cases[] = {{"SizeNotKnown", 0, true}, {"Pieces", 100000, false}, {"AllRead", 10240, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CBarStore bars;
    CDateTexts dates;
    AddBars(bars, dates, 1024);
    const std::size_t before = bars.Room();
    CBarRoom room(c.size, 0, 2, c.joinBars);
    room.Make(10240, bars, dates);
    EXPECT_EQ(bars.Room(), before);
    // Due again when the bars have doubled, whatever was made.
    EXPECT_FALSE(room.Due(1024));
    EXPECT_TRUE(room.Due(2048));
  }
}

TEST(BarRoom, RoomFromShortFirstRowsIsGivenBackOnceRowsGrow) {
  CBarStore bars;
  CDateTexts dates;
  AddBars(bars, dates, 1024);
  const std::uint64_t size = 10000000;
  CBarRoom room(size, 0, 2, true);
  room.Make(1024, bars, dates);
  ASSERT_GT(bars.Room(), std::size_t{1000000});  // a third of the input, at a byte a field
  AddBars(bars, dates, 2048);
  ASSERT_TRUE(room.Due(2048));
  const std::uint64_t at = 2048 * 1000;
  room.Make(at, bars, dates);
  const double atTheRate = static_cast<double>(size - at) * 2048 / static_cast<double>(at);
  EXPECT_GE(static_cast<double>(bars.Room()), 2048 + atTheRate);
  EXPECT_LE(static_cast<double>(bars.Room()), 2 * (2048 + atTheRate * 1.25) + 1024);
  EXPECT_EQ(bars.size(), 2048u);
}

}  // namespace
