// Whether two hosts ended in the same state: for tests that do the same work
// two ways (failing and carrying on, many threads and one, live and one
// call, bars in pieces and in one vector).
#ifndef WMA_TESTS_SUPPORT_SAME_END_STATE_H_
#define WMA_TESTS_SUPPORT_SAME_END_STATE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tests/support/plugin_checks.h"

// actual and expected hold the same bars (their closes bit for bit), the
// same lines by name in the same order, the line plot bit for bit (or
// neither plotting it), the same series store bit for bit, and the same CurBar
// and look-back figures.
inline void ExpectSameEndState(const CHostData& actual, const CHostData& expected, const std::string& plot) {
  std::vector<double> actualCloses;
  std::vector<double> expectedCloses;
  for (const CBar& bar : actual.Bars()) actualCloses.push_back(bar.Close);
  for (const CBar& bar : expected.Bars()) expectedCloses.push_back(bar.Close);
  EXPECT_EQ(reference::Bits(actualCloses), reference::Bits(expectedCloses)) << "the bars' closes";

  std::vector<std::string> actualLines;
  std::vector<std::string> expectedLines;
  for (const CHostPlot& line : actual.Plots()) actualLines.push_back(line.Name);
  for (const CHostPlot& line : expected.Plots()) expectedLines.push_back(line.Name);
  EXPECT_EQ(actualLines, expectedLines);

  // A line neither plotted is the same in both.
  const CHostPlot* got = actual.FindPlot(plot);
  const CHostPlot* want = expected.FindPlot(plot);
  EXPECT_EQ(got != nullptr, want != nullptr) << plot;
  if (got != nullptr && want != nullptr) {
    EXPECT_EQ(got->Plotted, want->Plotted) << plot;
    EXPECT_EQ(reference::Bits(got->Values), reference::Bits(want->Values)) << plot;
  }

  EXPECT_EQ(actual.Data().SeriesIndex, expected.Data().SeriesIndex);
  ASSERT_EQ(actual.Data().SeriesBuffers.size(), expected.Data().SeriesBuffers.size());
  for (std::size_t list = 0; list < actual.Data().SeriesBuffers.size(); ++list) {
    EXPECT_EQ(reference::Bits(actual.Data().SeriesBuffers[list]), reference::Bits(expected.Data().SeriesBuffers[list]))
        << "series list " << list;
  }
  EXPECT_EQ(actual.Data().CurBar, expected.Data().CurBar);
  EXPECT_EQ(actual.Data().MaxLookBack, expected.Data().MaxLookBack);
  EXPECT_EQ(actual.Data().LookBackExceeded, expected.Data().LookBackExceeded);
}

#endif  // WMA_TESTS_SUPPORT_SAME_END_STATE_H_
