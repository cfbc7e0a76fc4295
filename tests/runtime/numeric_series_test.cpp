// Series variables: how handles find, create and write lists in the host's
// series store, and how At reads them back.

#include "runtime/numeric_series.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sysfuncs/host_data.h"

namespace {

using Values = std::vector<double>;

class NumericSeriesTest : public ::testing::Test {
 protected:
  NumericSeriesTest() : host_(BarsFromCloses(Values(20, 1.0))) {}

  CQvBaseData& Data() { return *host_.Data(); }

  CNumericSeries Make(double value, std::int32_t bar, const std::string& name = "s", bool keepLast = false) {
    Data().CurBar = bar;
    return CNumericSeries(value, name, host_.Data(), keepLast);
  }

  // Puts a list into the store under name, as an earlier run left it.
  void Store(const std::string& name, Values values) {
    Data().SeriesIndex[name] = static_cast<std::int16_t>(Data().SeriesBuffers.size());
    Data().SeriesBuffers.push_back(std::move(values));
  }

  CHostData host_;
};

TEST_F(NumericSeriesTest, FirstSeriesOnBarZero) {
  const CNumericSeries series = Make(5.0, 0);

  ASSERT_EQ(Data().SeriesIndex.size(), 1u);
  EXPECT_EQ(Data().SeriesIndex.at("s"), 0);
  ASSERT_EQ(Data().SeriesBuffers.size(), 1u);
  EXPECT_EQ(Data().SeriesBuffers[0], Values{5.0});
  EXPECT_EQ(series.BufferIndex, 0);
  EXPECT_EQ(series.Value, 5.0);

  EXPECT_EQ(series.At(0), 5.0);
  EXPECT_EQ(Data().MaxLookBack, 0);
  EXPECT_EQ(series.At(1), 5.0);
  EXPECT_EQ(Data().MaxLookBack, 1);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

TEST_F(NumericSeriesTest, NewSeriesIsFilledBackToBarZeroWithRoomForEveryBar) {
  const CNumericSeries series = Make(2.0, 4);

  EXPECT_EQ(Data().SeriesBuffers[0], Values(5, 2.0));
  EXPECT_GE(Data().SeriesBuffers[0].capacity(), 20u);
  for (std::int32_t ago = 0; ago <= 4; ++ago) EXPECT_EQ(series.At(ago), 2.0);
  EXPECT_EQ(Data().MaxLookBack, 0);
}

TEST_F(NumericSeriesTest, IndicesFollowCreationOrder) {
  Make(1.0, 0, "b");
  const CNumericSeries second = Make(2.0, 0, "a");
  Make(3.0, 1, "b");

  EXPECT_EQ(second.BufferIndex, 1);
  EXPECT_EQ(Data().SeriesIndex.at("b"), 0);
  EXPECT_EQ(Data().SeriesIndex.at("a"), 1);
  EXPECT_EQ(Data().SeriesBuffers[0], (Values{1.0, 3.0}));
  EXPECT_EQ(Data().SeriesBuffers[1], Values{2.0});
}

TEST_F(NumericSeriesTest, NamesAreExactBytes) {
  Make(1.0, 0, "abc");
  Make(2.0, 0, "ABC");
  Make(3.0, 0, std::string("ab\0c", 4));
  Make(4.0, 0, "\xff");
  EXPECT_EQ(Data().SeriesIndex.size(), 4u);
  // Byte order, unsigned: "\xff" sorts after every ASCII name.
  EXPECT_EQ(Data().SeriesIndex.rbegin()->first, "\xff");
}

struct WriteCase {
  const char* what;
  Values before;
  std::int32_t bar;
  bool keepLast;
  double handleValue;  // Value of the handle afterwards
  Values after;

  friend std::ostream& operator<<(std::ostream& out, const WriteCase& c) { return out << c.what; }
};

class NumericSeriesWriteTest : public NumericSeriesTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(NumericSeriesWriteTest, WritesTheBarAndFillsGaps) {
  const WriteCase& c = GetParam();
  Store("s", c.before);
  const CNumericSeries series = Make(9.0, c.bar, "s", c.keepLast);

  EXPECT_EQ(series.Value, c.handleValue);
  EXPECT_EQ(series.BufferIndex, 0);
  EXPECT_EQ(Data().SeriesBuffers[0], c.after);
  EXPECT_EQ(Data().SeriesIndex.size(), 1u);
}

// a..f are 1..6 and v is 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericSeriesWriteTest,
    ::testing::Values(
        WriteCase{"gap filled with the value", {1, 2, 3}, 5, false, 9, {1, 2, 3, 9, 9, 9}},
        WriteCase{"overwrite inside a longer list", {1, 2, 3, 4, 5, 6}, 2, false, 9, {1, 2, 9, 4, 5, 6}},
        WriteCase{"rerun of the last bar", {1, 2, 3}, 2, false, 9, {1, 2, 9}},
        WriteCase{"next bar", {1, 2, 3}, 3, false, 9, {1, 2, 3, 9}},
        WriteCase{"keepLast appends the last value", {1, 2, 3}, 3, true, 3, {1, 2, 3, 3}},
        WriteCase{"keepLast fills a gap with the kept value", {1, 2, 3}, 5, true, 3, {1, 2, 3, 3, 3, 3}},
        WriteCase{"keepLast takes the list's last, whatever bar", {1, 2, 3, 4, 5, 6}, 3, true, 6, {1, 2, 3, 6, 5, 6}},
        WriteCase{"keepLast on an empty list uses the value", {}, 1, true, 9, {9, 9}}),
    [](const auto& test) {
      std::string name = test.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(NumericSeriesTest, TwoHandlesOnOneBarShareTheList) {
  const CNumericSeries first = Make(1.0, 3);
  const CNumericSeries second = Make(2.0, 3);
  const CNumericSeries copy = first;

  EXPECT_EQ(first.At(0), 2.0);
  EXPECT_EQ(second.At(0), 2.0);
  EXPECT_EQ(copy.At(0), 2.0);
  EXPECT_EQ(first.Value, 1.0);  // At reads the list, not the handle
  EXPECT_EQ(Data().SeriesBuffers.size(), 1u);
}

TEST_F(NumericSeriesTest, ReadsBeforeBarZeroAndNegativeOffsets) {
  Store("s", {10, 11, 12, 13, 14, 15});
  const CNumericSeries series = Make(15.0, 5);

  EXPECT_EQ(series.At(3), 12.0);
  EXPECT_EQ(series.At(7), 10.0);
  EXPECT_EQ(Data().MaxLookBack, 2);
  EXPECT_EQ(Data().LookBackExceeded, 1);

  Data().LookBackExceeded = 0;
  EXPECT_EQ(series.At(-1), InvalidValue);
  EXPECT_EQ(series.At(6), 10.0);  // reaches 1 bar before bar 0: not more than 2
  EXPECT_EQ(Data().MaxLookBack, 2);
  EXPECT_EQ(Data().LookBackExceeded, 0);
}

TEST_F(NumericSeriesTest, ReadReachingExactlyBarZeroRecordsNoLookBack) {
  Store("s", {10, 11, 12, 13, 14, 15});
  const CNumericSeries series = Make(15.0, 5);
  Data().MaxLookBack = -3;  // a host may start it below zero

  EXPECT_EQ(series.At(5), 10.0);
  EXPECT_EQ(Data().MaxLookBack, -3);
  EXPECT_EQ(Data().LookBackExceeded, 0);
  EXPECT_EQ(series.At(6), 10.0);  // one bar before bar 0 is recorded
  EXPECT_EQ(Data().MaxLookBack, 1);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

TEST_F(NumericSeriesTest, ReadPastTheEndOfTheListIsInvalid) {
  const CNumericSeries series = Make(4.0, 2);
  Data().CurBar = 3;  // the handle is read after CurBar moved on
  EXPECT_EQ(series.At(0), InvalidValue);
  EXPECT_EQ(series.At(1), 4.0);
}

TEST_F(NumericSeriesTest, ListTheHostEmptiedReadsInvalid) {
  const CNumericSeries series = Make(4.0, 2);
  Data().SeriesBuffers[0].clear();
  EXPECT_EQ(series.At(0), InvalidValue);
  EXPECT_EQ(series.At(3), InvalidValue);  // before bar 0: still recorded as asked for
  EXPECT_EQ(Data().MaxLookBack, 1);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

struct NoListCase {
  const char* what;
  bool nullData;
  std::string name;
  std::int32_t bar;

  friend std::ostream& operator<<(std::ostream& out, const NoListCase& c) { return out << c.what; }
};

class NumericSeriesNoListTest : public NumericSeriesTest, public ::testing::WithParamInterface<NoListCase> {};

TEST_P(NumericSeriesNoListTest, WritesNothingAndReadsInvalid) {
  const NoListCase& c = GetParam();
  Store("other", {1, 2});
  Data().CurBar = c.bar;
  const CNumericSeries series(7.0, c.name, c.nullData ? nullptr : host_.Data(), false);

  EXPECT_EQ(series.BufferIndex, -1);
  EXPECT_EQ(series.Value, 7.0);
  for (std::int32_t ago : {0, 1, 5, 100}) EXPECT_EQ(series.At(ago), InvalidValue);
  EXPECT_EQ(Data().SeriesIndex.size(), 1u);
  EXPECT_EQ(Data().SeriesBuffers.size(), 1u);
  EXPECT_EQ(Data().SeriesBuffers[0], (Values{1, 2}));
  EXPECT_EQ(Data().MaxLookBack, 0);
  EXPECT_EQ(Data().LookBackExceeded, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumericSeriesNoListTest,
                         ::testing::Values(NoListCase{"NullData", true, "s", 3}, NoListCase{"EmptyName", false, "", 3},
                                           NoListCase{"NegativeCurBar", false, "s", -1},
                                           NoListCase{"NegativeCurBarExistingName", false, "other", -4}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(NumericSeriesTest, NegativeCurBarAtReadTimeIsInvalid) {
  const CNumericSeries series = Make(3.0, 2);
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  // The extremes too: CurBar - barsAgo lies below the int32 range, and
  // would wrap round to a position inside the list.
  for (std::int32_t bar : {-1, -2, lowest + 1, lowest}) {
    Data().CurBar = bar;
    for (std::int32_t ago : {0, 1, 5, highest - 1, highest}) {
      EXPECT_EQ(series.At(ago), InvalidValue) << "CurBar " << bar << ", " << ago << " bars ago";
    }
  }
  EXPECT_EQ(Data().MaxLookBack, 0);
  EXPECT_EQ(Data().LookBackExceeded, 0);
}

TEST_F(NumericSeriesTest, ReadsFromTheHighestBar) {
  constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  const CNumericSeries series = Make(3.0, 2);
  Data().CurBar = highest;
  // Past the end of the list, but for the offsets that reach back into it.
  EXPECT_EQ(series.At(0), InvalidValue);
  EXPECT_EQ(series.At(highest - 2), 3.0);
  EXPECT_EQ(series.At(highest), 3.0);
  EXPECT_EQ(Data().MaxLookBack, 0);
}

// The index the store holds for a name decides the list: a negative one
// means no list; one that names no list (the number of lists, the edge a
// wrong comparison would write past, or beyond it) is a store that breaks
// its own rules, and nothing is written; the last list, one below the
// edge, is named and written. The handle is made on bar 2 and read on it
// and 4 bars back.
TEST_F(NumericSeriesTest, StoredIndexDecidesTheList) {
  using Lists = std::vector<std::pair<std::string, Values>>;
  struct Case {
    const char* what;
    Lists lists;                         // in the store before, in this order
    std::optional<std::int16_t> stored;  // the index stored for "s", when not among them
    std::int16_t handle;                 // the handle's BufferIndex
    std::vector<Values> after;           // the lists afterwards
    double now;                          // At(0)
    double fourBack;                     // At(4)
    std::int32_t lookBack;               // MaxLookBack after both reads
  };
  const Lists none;
  const Lists two = {{"n0", {1.0}}, {"n1", {1.0}}};
  for (const Case& c : {
           Case{"negative", {{"a", {1}}}, -3, -3, {{1}}, InvalidValue, InvalidValue, 0},
           Case{"0 of no lists", none, 0, -1, {}, InvalidValue, InvalidValue, 0},
           Case{"4 of no lists", none, 4, -1, {}, InvalidValue, InvalidValue, 0},
           Case{"2 of 2 lists", two, 2, -1, {{1.0}, {1.0}}, InvalidValue, InvalidValue, 0},
           Case{"3 of 2 lists", two, 3, -1, {{1.0}, {1.0}}, InvalidValue, InvalidValue, 0},
           Case{"32767 of 2 lists", two, 32767, -1, {{1.0}, {1.0}}, InvalidValue, InvalidValue, 0},
           Case{"the last list", {{"a", {1.0}}, {"s", {2.0}}}, std::nullopt, 1, {{1.0}, {2.0, 5.0, 5.0}}, 5.0, 2.0, 2},
       }) {
    SCOPED_TRACE(c.what);
    Data().SeriesIndex.clear();
    Data().SeriesBuffers.clear();
    Data().MaxLookBack = 0;
    Data().LookBackExceeded = 0;
    for (const auto& [name, values] : c.lists) Store(name, values);
    if (c.stored) Data().SeriesIndex["s"] = *c.stored;
    const CNumericSeries series = Make(5.0, 2);
    EXPECT_EQ(series.BufferIndex, c.handle);
    EXPECT_EQ(series.At(0), c.now);
    EXPECT_EQ(series.At(4), c.fourBack);
    EXPECT_EQ(Data().SeriesBuffers, c.after);
    EXPECT_EQ(Data().MaxLookBack, c.lookBack);
  }
}

TEST_F(NumericSeriesTest, FullStoreEntersNoNewName) {
  for (std::size_t i = 0; i < MaxSeriesCount; ++i) Store("n" + std::to_string(i), {});

  const CNumericSeries fresh = Make(5.0, 1, "fresh");
  EXPECT_EQ(fresh.BufferIndex, -1);
  EXPECT_EQ(fresh.At(0), InvalidValue);
  EXPECT_EQ(Data().SeriesIndex.count("fresh"), 0u);
  EXPECT_EQ(Data().SeriesIndex.size(), MaxSeriesCount);
  EXPECT_EQ(Data().SeriesBuffers.size(), MaxSeriesCount);

  // Existing names still work, up to the last index.
  const CNumericSeries last = Make(6.0, 1, "n32767");
  EXPECT_EQ(last.BufferIndex, 32767);
  EXPECT_EQ(Data().SeriesBuffers[32767], (Values{6.0, 6.0}));
}

TEST_F(NumericSeriesTest, StoreFilledByHandlesStopsAtTheLastIndex) {
  for (std::size_t i = 0; i < MaxSeriesCount + 3; ++i) Make(1.0, 0, "n" + std::to_string(i));
  EXPECT_EQ(Data().SeriesBuffers.size(), MaxSeriesCount);
  EXPECT_EQ(Data().SeriesIndex.size(), MaxSeriesCount);
  EXPECT_EQ(Data().SeriesIndex.at("n32767"), 32767);
  EXPECT_EQ(Data().SeriesIndex.count("n32768"), 0u);
}

}  // namespace
