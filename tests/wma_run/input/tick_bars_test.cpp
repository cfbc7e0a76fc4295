// The bar builder tick by tick, as a run fed one trade at a time sees it,
// and the times it is fed, in every build (the model test of
// tick_bars_test.py runs on Linux alone). Expected values come from the
// rules' arithmetic, written out in each case.
#include "tools/wma_run/input/tick_bars.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tools/wma_run/input/timestamps.h"

namespace {

constexpr std::int64_t Second = 1000000000;
constexpr std::int64_t Least = std::numeric_limits<std::int64_t>::min();

struct CTickCase {
  CTick Tick;
  CTickEffect Effect;
  CTickBar Forming;  // after the tick
};

TEST(TickBars, EachTickSaysWhatItDid) {
  // Bars of 10 ns: [-10, 0), [0, 10), [20, 30); a tick back in [0, 10)
  // after [20, 30) opened is late, and changes nothing.
  const std::vector<CTickCase> cases = {
      {{-1, 5.0, 2.0}, CTickEffect::Opened, {-10, 5, 5, 5, 5, 2}},
      {{-10, 7.0, 1.0}, CTickEffect::Updated, {-10, 5, 7, 5, 7, 3}},
      {{0, 4.0, 1.0}, CTickEffect::Closed, {0, 4, 4, 4, 4, 1}},
      {{9, 3.0, 0.5}, CTickEffect::Updated, {0, 4, 4, 3, 3, 1.5}},
      {{9, 3.5, 0.5}, CTickEffect::Updated, {0, 4, 4, 3, 3.5, 2}},
      {{25, 6.0, 1.0}, CTickEffect::Closed, {20, 6, 6, 6, 6, 1}},
      {{19, 1.0, 1.0}, CTickEffect::Late, {20, 6, 6, 6, 6, 1}},
      {{29, 6.5, 1.0}, CTickEffect::Updated, {20, 6, 6.5, 6, 6.5, 2}},
  };
  CTickBars bars(10);
  EXPECT_FALSE(bars.Forming().has_value());
  std::vector<std::int64_t> closed;
  for (const CTickCase& c : cases) {
    SCOPED_TRACE(c.Tick.Time);
    const std::optional<CTickBar> before = bars.Forming();
    EXPECT_EQ(bars.Add(c.Tick), c.Effect);
    ASSERT_TRUE(bars.Forming().has_value());
    const CTickBar& bar = *bars.Forming();
    EXPECT_EQ(bar.Start, c.Forming.Start);
    EXPECT_EQ(bar.Open, c.Forming.Open);
    EXPECT_EQ(bar.High, c.Forming.High);
    EXPECT_EQ(bar.Low, c.Forming.Low);
    EXPECT_EQ(bar.Close, c.Forming.Close);
    EXPECT_EQ(bar.Volume, c.Forming.Volume);
    if (c.Effect == CTickEffect::Closed) {
      // The bar closed is the one that was forming.
      EXPECT_EQ(bars.Closed().Start, before->Start);
      EXPECT_EQ(bars.Closed().Close, before->Close);
      closed.push_back(bars.Closed().Start);
    }
  }
  EXPECT_EQ(closed, (std::vector<std::int64_t>{-10, 0}));
}

TEST(TickBars, StartsFlooredFromTheEpochAndHeldInRange) {
  const CTickBars minutes(60 * Second);
  EXPECT_EQ(minutes.StartOf(0), 0);
  EXPECT_EQ(minutes.StartOf(60 * Second - 1), 0);
  EXPECT_EQ(minutes.StartOf(-1), -60 * Second);
  EXPECT_EQ(minutes.StartOf(-60 * Second), -60 * Second);
  // The least time's minute starts before it; its nanosecond bar does not.
  EXPECT_EQ(minutes.StartOf(Least), std::nullopt);
  EXPECT_EQ(CTickBars(1).StartOf(Least), Least);
  CTickBars bars(60 * Second);
  EXPECT_EQ(bars.Add({Least, 1.0, 1.0}), CTickEffect::Unplaced);
  EXPECT_FALSE(bars.Forming().has_value());
}

struct CTimeCase {
  const char* Text;
  std::optional<std::int64_t> Time;
};

TEST(Timestamps, ReadExactlyIntoNanoseconds) {
  // 2000-03-01 is 11017 days after 1970-01-01 (30 years with 7 leap days,
  // then January and February of a leap year: 10957 + 31 + 29).
  const std::int64_t march2000 = std::int64_t{11017} * 86400 * Second;
  const std::vector<CTimeCase> cases = {
      {"1970-01-01", 0},
      {"19700101T000000.000000001", 1},
      {"1969-12-31T23:59:59.999999999", -1},
      {"1969-12-31 23:59:59.5Z", -Second / 2},
      {"1970-01-01T01:00+01:00", 0},
      {"1970-01-01T00:00-0130", 5400 * Second},
      {"2000-03-01", march2000},
      {"2000-02-29T12:00", march2000 - 12 * 3600 * Second},
      {"1677-09-21T00:12:43.145224192", Least},
      {"2262-04-11T23:47:16.854775807", std::numeric_limits<std::int64_t>::max()},
      {"1677-09-21T00:12:43.145224191", std::nullopt},
      {"2262-04-11T23:47:16.854775808", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2024-01-02T0930", std::nullopt},
      {"2024-01-02T09:30:00.0000000001", std::nullopt},
  };
  for (const CTimeCase& c : cases) {
    EXPECT_EQ(ParseTimestamp(c.Text), c.Time) << c.Text;
  }
}

TEST(Timestamps, TextsAndHostNumbersOfATime) {
  EXPECT_EQ(TimeText(-1, 9), "1969-12-31 23:59:59.999999999");
  EXPECT_EQ(TimeText(-1, 3), "1969-12-31 23:59:59.999");
  EXPECT_EQ(TimeText(Least, 9), "1677-09-21 00:12:43.145224192");
  EXPECT_EQ(FractionDigitsFor(Second), 0);
  EXPECT_EQ(FractionDigitsFor(-Second / 1000), 3);
  EXPECT_EQ(FractionDigitsFor(1000), 6);
  EXPECT_EQ(FractionDigitsFor(Least), 9);
  const CDateTimeNumbers numbers = DateTimeNumbers(-Second / 2);
  EXPECT_EQ(numbers.Date, 19691231);
  EXPECT_EQ(numbers.Time, 235959);
}

TEST(Timestamps, DurationsOfEveryUnit) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(ParseDuration("1ms"), 1000000);
  EXPECT_EQ(ParseDuration("+2s"), 2 * Second);
  EXPECT_EQ(ParseDuration("3m"), 180 * Second);
  EXPECT_EQ(ParseDuration("4h"), 4 * 3600 * Second);
  EXPECT_EQ(ParseDuration("106751d"), std::int64_t{106751} * 86400 * Second);
  EXPECT_EQ(ParseDuration(std::to_string(most / 1000000) + "ms"), most / 1000000 * 1000000);
  for (const char* text : {"0s", "106752d", "1", "s", "1us", "1ns", "1 s", "-1s", "++1s", "1.5s", "1S", ""}) {
    EXPECT_EQ(ParseDuration(text), std::nullopt) << text;
  }
}

}  // namespace
