// The weighted average: reference cases from weighted_average_cases.txt,
// and bar-by-bar agreement with an independent plain computation.

#include "formulas/weighted_average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/price_walk.h"
#include "tests/support/reference_wma.h"

namespace {

// One entry of the cases file. line is where its "case" line stands, counted from 1, for failure
// messages; a key the entry leaves out keeps the default here.
struct Case {
  std::string name;
  int line = 0;
  double length = 0.0;
  std::vector<double> closes;
  double expect = 0.0;
  std::int32_t lookBack = 0;
};

// Reads a plain number or a fraction. A fraction such as 459/45 is divided here in double, so the
// table can state a value that has no short decimal form and still be compared bit for bit.
double ParseNumber(const std::string& text) {
  const auto slash = text.find('/');
  if (slash != std::string::npos) {
    return std::strtod(text.substr(0, slash).c_str(), nullptr) / std::strtod(text.substr(slash + 1).c_str(), nullptr);
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Rejects text with no number in it and text with anything left after the number. strtod also
  // reads "nan", which is how a case can expect one.
  if (end == text.c_str() || *end != '\0') throw std::runtime_error("not a number: " + text);
  return value;
}

// Reads line by line: a "case" line opens an entry, and the lines after it fill the latest one
// until the next "case".
std::vector<Case> LoadCases(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<Case> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "case") {
      cases.emplace_back();
      words >> cases.back().name;
      cases.back().line = number;
      continue;
    }
    // Without an open entry, cases.back() below would be undefined.
    if (cases.empty()) throw std::runtime_error("line " + std::to_string(number) + ": no case yet");
    Case& c = cases.back();
    std::string value;
    if (key == "from") continue;
    // A key with its value missing fails this test and the ones after it, and so ends in the throw
    // at the bottom.
    if (key == "length" && words >> value) {
      c.length = ParseNumber(value);
    } else if (key == "expect" && words >> value) {
      c.expect = ParseNumber(value);
    } else if (key == "lookback" && words >> value) {
      c.lookBack = static_cast<std::int32_t>(ParseNumber(value));
    } else if (key == "closes") {
      // "3x10.5" appends 10.5 three times and a bare "10.5" once. Further "closes" lines of the
      // same case add to the list.
      while (words >> value) {
        const auto times = value.find('x');
        const int count = times == std::string::npos ? 1 : std::atoi(value.substr(0, times).c_str());
        const double close = ParseNumber(times == std::string::npos ? value : value.substr(times + 1));
        c.closes.insert(c.closes.end(), static_cast<std::size_t>(count), close);
      }
    } else {
      throw std::runtime_error("line " + std::to_string(number) + ": cannot read '" + line + "'");
    }
  }
  return cases;
}

// Writes closes into a series bar by bar, as the formula does, and leaves
// CurBar on the last bar. Returns the handle made on that bar.
CNumericSeries WriteSeries(CHostData& host, const std::vector<double>& closes, std::size_t last) {
  CQvBaseData& data = *host.Data();
  // A placeholder without host data; the loop runs at least once, for bar 0, and replaces it.
  CNumericSeries series(0.0, "", nullptr, false);
  for (std::size_t bar = 0; bar <= last; ++bar) {
    // Set before the handle is made, because the constructor is given the host data but no bar
    // number.
    data.CurBar = static_cast<std::int32_t>(bar);
    series = CNumericSeries(closes[bar], "closes", &data, false);
  }
  return series;
}

TEST(WeightedAverageCases, MatchTheTableBitForBit) {
  const std::vector<Case> cases = LoadCases(WMA_CASES_FILE);
  // A loop over an empty or cut-short table would pass without testing much.
  ASSERT_GE(cases.size(), 20u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " (cases file line " + std::to_string(c.line) + ")");
    // With no closes, size() - 1 below would wrap round to a huge index.
    ASSERT_FALSE(c.closes.empty());
    CHostData host(BarsFromCloses(c.closes));
    const CNumericSeries series = WriteSeries(host, c.closes, c.closes.size() - 1);

    const double result = WeightedAverage(nullptr, "/s_WMA,1", series, c.length);

    // The table's NaN need not have the same bits as the computed one, so here any NaN will do.
    if (std::isnan(c.expect)) {
      EXPECT_TRUE(std::isnan(result)) << result;
    } else {
      EXPECT_SAME_BITS(result, c.expect);
    }
    EXPECT_SAME_BITS(result, reference::WeightedAverage(c.closes, c.closes.size() - 1, c.length));
    EXPECT_EQ(host.Data()->MaxLookBack, c.lookBack);
    EXPECT_EQ(host.Data()->LookBackExceeded, c.lookBack > 0 ? 1 : 0);
    EXPECT_EQ(host.Data()->CurBar, static_cast<std::int32_t>(c.closes.size() - 1));
  }
}

TEST(WeightedAverage, AgreesWithPlainComputationOnEveryBar) {
  // Closes of every bit pattern, not rounded to cents.
  CPriceWalk walk;
  walk.First = 250.0;
  walk.Step = 60.0;
  walk.Floor = 1.0;
  walk.Seed = 20261222;
  const std::vector<double> closes = WalkCloses(300, walk);

  // Covers whole and fractional lengths, lengths under 1, zero and negative, and 400, which is
  // longer than the 300 bars.
  for (double length : {1.0, 2.0, 3.0, 9.0, 14.0, 50.0, 2.5, 9.4, 9.5, 0.75, -0.25, 0.0, 400.0}) {
    SCOPED_TRACE(length);
    CHostData host(BarsFromCloses(closes));
    std::int32_t lookBack = 0;
    for (std::size_t bar = 0; bar < closes.size(); ++bar) {
      // Rewrites the series from bar 0 up to this bar, so each average is taken with this bar as
      // the last one written.
      const CNumericSeries series = WriteSeries(host, closes, bar);
      EXPECT_SAME_BITS(WeightedAverage(nullptr, "", series, length), reference::WeightedAverage(closes, bar, length));
      // Bar 0 has no bars before it, so the look-back falls short by the most there; later bars
      // must leave that maximum as it is.
      if (bar == 0) lookBack = static_cast<std::int32_t>(reference::LookBack(0, length));
      EXPECT_EQ(host.Data()->MaxLookBack, lookBack);
    }
  }
}

TEST(WeightedAverage, HandleWithoutListSumsInvalidValues) {
  const CNumericSeries none(5.0, "s", nullptr, false);
  // One value of weight 1 divided by 1 comes back unchanged, so this shows that the 5.0 given to
  // the handle is not what gets read.
  EXPECT_EQ(WeightedAverage(nullptr, "", none, 1.0), InvalidValue);
  // 2 * InvalidValue overflows: the sum is infinite, as IEEE arithmetic says.
  EXPECT_EQ(WeightedAverage(nullptr, "", none, 2.0), HUGE_VAL);
}

TEST(WeightedAverage, ReadsOnlyThroughTheSeriesAndKeepsNoState) {
  const std::vector<double> closes = {4, 8, 15, 16, 23, 42};
  CHostData host(BarsFromCloses(closes));
  const CNumericSeries series = WriteSeries(host, closes, 5);
  const double first = WeightedAverage(nullptr, "", series, 4.0);
  const double second = WeightedAverage(nullptr, "", series, 4.0);
  EXPECT_SAME_BITS(first, second);
  // 168 + 69 + 32 + 15 = 284, so the average is 28.4; the newest close has the largest weight.
  EXPECT_SAME_BITS(first, (4.0 * 42 + 3.0 * 23 + 2.0 * 16 + 1.0 * 15) / 10.0);
  // Still one list holding just the closes: averaging twice has stored nothing.
  EXPECT_EQ(host.Data()->SeriesBuffers.size(), 1u);
  EXPECT_EQ(host.Data()->SeriesBuffers[0], closes);
}

}  // namespace
