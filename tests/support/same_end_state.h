// Whether two hosts ended in the same state: for tests that do the same work
// two ways (failing and carrying on, many threads and one).
#ifndef WMA_TESTS_SUPPORT_SAME_END_STATE_H_
#define WMA_TESTS_SUPPORT_SAME_END_STATE_H_

#include <gtest/gtest.h>

#include "sysfuncs/host_data.h"
#include "tests/support/reference_wma.h"

// The WMA line bit for bit, the series store, CurBar and the look-back
// figures of actual equal those of expected.
inline void ExpectSameEndState(const CHostData& actual, const CHostData& expected) {
  const CHostPlot* got = actual.FindPlot("WMA");
  const CHostPlot* want = expected.FindPlot("WMA");
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(got->Plotted, want->Plotted);
  EXPECT_EQ(reference::Bits(got->Values), reference::Bits(want->Values));
  EXPECT_EQ(actual.Data().SeriesIndex, expected.Data().SeriesIndex);
  EXPECT_EQ(actual.Data().SeriesBuffers, expected.Data().SeriesBuffers);
  EXPECT_EQ(actual.Data().CurBar, expected.Data().CurBar);
  EXPECT_EQ(actual.Data().MaxLookBack, expected.Data().MaxLookBack);
  EXPECT_EQ(actual.Data().LookBackExceeded, expected.Data().LookBackExceeded);
}

#endif  // WMA_TESTS_SUPPORT_SAME_END_STATE_H_
