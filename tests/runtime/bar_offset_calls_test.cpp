// The bar-offset adapters: which bar and data source the host call sees,
// that CurBar is put back, and the look-back rule for reads before bar 0.

#include "runtime/bar_offset_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/invalid_value.h"
#include "sysfuncs/host_data.h"
#include "tests/support/price_walk.h"

namespace {

class BarOffsetCallsTest : public ::testing::Test {
 protected:
  // Closes rise by 1 a bar from 100, so a returned close tells which bar was read: 104 is bar 4.
  BarOffsetCallsTest() : host_(BarsFromCloses(RisingCloses(12, 100.0))), funcs_(host_.Data()) {
    host_.Data()->CurBar = 7;
    host_.RecordCalls(true);
  }

  // Needs at least one recorded call, since back() on an empty list is undefined.
  const CHostCall& LastCall() const { return host_.Calls().back(); }
  CQvBaseData& Data() { return *host_.Data(); }

  // Must stay declared before funcs_: members are built in declaration order, and funcs_ is
  // constructed from host_.Data().
  CHostData host_;
  CSystemFuncs funcs_;
};

struct OffsetCase {
  std::int32_t barsAgo;
  // 7 - barsAgo, held at 0: 3 bars ago is bar 4, while 10 bars ago would be bar -3 and is seen as
  // bar 0.
  std::int32_t seenBar;
  std::int32_t maxLookBack;  // after the call, from 0
  std::int32_t exceeded;

  friend std::ostream& operator<<(std::ostream& out, const OffsetCase& c) { return out << c.barsAgo << " bars ago"; }
};

class CloseAtOffsetTest : public BarOffsetCallsTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(CloseAtOffsetTest, HostSeesShiftedBarAndCurBarIsPutBack) {
  const OffsetCase c = GetParam();
  const double close = CloseAt(&funcs_, 0, c.barsAgo);

  EXPECT_EQ(close, 100.0 + c.seenBar);
  ASSERT_EQ(host_.Calls().size(), 1u);
  EXPECT_EQ(LastCall().Kind, CHostCallKind::Close);
  EXPECT_EQ(LastCall().CurBar, c.seenBar);
  EXPECT_EQ(LastCall().DataIndex, 0);
  // The look-back rule applies after the host call has returned.
  EXPECT_EQ(LastCall().MaxLookBack, 0);
  EXPECT_EQ(LastCall().LookBackExceeded, 0);
  EXPECT_EQ(Data().CurBar, 7);
  EXPECT_EQ(Data().MaxLookBack, c.maxLookBack);
  EXPECT_EQ(Data().LookBackExceeded, c.exceeded);
}

INSTANTIATE_TEST_SUITE_P(OnBarSeven, CloseAtOffsetTest,
                         ::testing::Values(OffsetCase{0, 7, 0, 0},   // the current bar
                                           OffsetCase{3, 4, 0, 0},   // an earlier bar
                                           OffsetCase{7, 0, 0, 0},   // exactly bar 0
                                           OffsetCase{10, 0, 3, 1},  // 3 bars before bar 0
                                           OffsetCase{-2, 9, 0, 0}   // a later bar, no look-back
                                           ),
                         [](const ::testing::TestParamInfo<OffsetCase>& param) {
                           const std::int32_t ago = param.param.barsAgo;
                           return (ago < 0 ? "Minus" : "") + std::to_string(ago < 0 ? -ago : ago) + "BarsAgo";
                         });

TEST_F(BarOffsetCallsTest, LookBackRaisesOnlyWhenReachingFurther) {
  CloseAt(&funcs_, 0, 10);
  EXPECT_EQ(Data().MaxLookBack, 3);

  // The host clears the flag; the same reach does not set it again.
  Data().LookBackExceeded = 0;
  // These reach 3 and 1 bars before bar 0, neither more than the 3 on record, so the cleared flag
  // stays cleared.
  CloseAt(&funcs_, 0, 10);
  CloseAt(&funcs_, 0, 8);
  EXPECT_EQ(Data().MaxLookBack, 3);
  EXPECT_EQ(Data().LookBackExceeded, 0);

  // 12 - 7 = 5 is more than 3, so the maximum rises and the flag is set again.
  CloseAt(&funcs_, 0, 12);
  EXPECT_EQ(Data().MaxLookBack, 5);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

TEST_F(BarOffsetCallsTest, LookBackComparesSigned) {
  Data().MaxLookBack = -4;  // whatever the host stored, a reach of 1 is more
  CloseAt(&funcs_, 0, 7);   // reaches bar 0 exactly: not before it
  // A reach of 0 is more than -4, yet nothing is recorded: the read must go before bar 0 first,
  // and only then is it compared with the maximum.
  EXPECT_EQ(Data().MaxLookBack, -4);
  EXPECT_EQ(Data().LookBackExceeded, 0);
  CloseAt(&funcs_, 0, 8);
  // Compared as unsigned 32-bit values, -4 would be 4294967292 and a reach of 1 would never
  // replace it.
  EXPECT_EQ(Data().MaxLookBack, 1);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

TEST_F(BarOffsetCallsTest, DataIndexKeepsTheLatestSource) {
  host_.AddDataSource(BarsFromCloses(RisingCloses(12, 200.0)));
  const std::int32_t third = host_.AddDataSource(BarsFromCloses(RisingCloses(12, 300.0)));
  ASSERT_EQ(third, 2);

  // Bar 7 - 1 = 6 of the source starting at 300.
  EXPECT_EQ(CloseAt(&funcs_, 2, 1), 306.0);
  EXPECT_EQ(LastCall().DataIndex, 2);
  EXPECT_EQ(Data().DataIndex, 2);
  EXPECT_EQ(CloseAt(&funcs_, 1, 0), 207.0);
  // Unlike CurBar, DataIndex is not put back; it stays at the source of the last call.
  EXPECT_EQ(Data().DataIndex, 1);
}

TEST_F(BarOffsetCallsTest, PlotNumericAtPassesEverythingThrough) {
  // The arguments all differ, so two swapped on the way to the host would show up below.
  const double result = PlotNumericAt(&funcs_, 0, 2, "Line", 4.25, -7.5, 123, -456);

  EXPECT_EQ(result, 4.25);
  const CHostCall& call = LastCall();
  EXPECT_EQ(call.Kind, CHostCallKind::PlotNumeric);
  EXPECT_EQ(call.CurBar, 5);
  EXPECT_EQ(call.PlotName, "Line");
  EXPECT_EQ(call.Value, 4.25);
  EXPECT_EQ(call.Second, -7.5);
  EXPECT_EQ(call.A, 123);
  EXPECT_EQ(call.B, -456);
  EXPECT_EQ(Data().CurBar, 7);
  const CHostPlot* line = host_.FindPlot("Line");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->Has(5));
  EXPECT_FALSE(line->Has(7));
  EXPECT_EQ(line->Values[5], 4.25);
}

TEST_F(BarOffsetCallsTest, PlotNumericAtRecordsLookBackToo) {
  PlotNumericAt(&funcs_, 0, 9, "Line", 1.0, 0.0, -1, 0);
  EXPECT_EQ(LastCall().CurBar, 0);
  EXPECT_EQ(Data().MaxLookBack, 2);
  EXPECT_EQ(Data().LookBackExceeded, 1);
}

// A function object of another class than the host's.
class CForeignFuncs : public CSysFuncBase {
 public:
  using CSysFuncBase::CSysFuncBase;
};

TEST_F(BarOffsetCallsTest, ForeignFunctionObjectGetsNoHostCall) {
  CForeignFuncs foreign(host_.Data());
  // Offset 20 would raise this to 13 and source 3 would show in DataIndex, so the unchanged values
  // below prove the adapters return before touching the data object.
  Data().MaxLookBack = 1;

  EXPECT_EQ(CloseAt(&foreign, 3, 20), InvalidValue);
  EXPECT_EQ(PlotNumericAt(&foreign, 3, 20, "Line", 1.0, 0.0, -1, 0), InvalidValue);
  EXPECT_TRUE(host_.Calls().empty());
  EXPECT_EQ(Data().CurBar, 7);
  EXPECT_EQ(Data().DataIndex, 0);
  EXPECT_EQ(Data().MaxLookBack, 1);
  EXPECT_EQ(Data().LookBackExceeded, 0);
}

TEST_F(BarOffsetCallsTest, NoFunctionObjectOrNoDataObjectGetsNoHostCall) {
  EXPECT_EQ(CloseAt(nullptr, 0, 0), InvalidValue);
  EXPECT_EQ(PlotNumericAt(nullptr, 0, 0, "Line", 1.0, 0.0, -1, 0), InvalidValue);
  CSystemFuncs detached(nullptr);
  EXPECT_EQ(CloseAt(&detached, 0, 3), InvalidValue);
  EXPECT_EQ(PlotNumericAt(&detached, 0, 3, "Line", 1.0, 0.0, -1, 0), InvalidValue);
  EXPECT_TRUE(host_.Calls().empty());
}

TEST_F(BarOffsetCallsTest, CurBarIsPutBackWhenTheHostThrows) {
  host_.FailOnCall(CHostCallKind::Close, 1);
  EXPECT_THROW(CloseAt(&funcs_, 0, 10), std::runtime_error);
  EXPECT_EQ(LastCall().CurBar, 0);
  // CurBar was 0 during the failed call, so it has to be restored while the exception unwinds, not
  // only on a normal return.
  EXPECT_EQ(Data().CurBar, 7);
  // The call did not return, so the look-back was not recorded.
  EXPECT_EQ(Data().MaxLookBack, 0);
  EXPECT_EQ(Data().LookBackExceeded, 0);

  host_.FailOnCall(CHostCallKind::PlotNumeric, 1);
  EXPECT_THROW(PlotNumericAt(&funcs_, 0, 3, "Line", 1.0, 0.0, -1, 0), std::runtime_error);
  EXPECT_EQ(Data().CurBar, 7);
}

TEST_F(BarOffsetCallsTest, OffsetsBeyondTheInt32RangeSaturate) {
  Data().CurBar = 0;
  CloseAt(&funcs_, 0, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Data().MaxLookBack, std::numeric_limits<std::int32_t>::max());

  Data().CurBar = std::numeric_limits<std::int32_t>::min();  // whatever the host left there
  // One bar before the lowest int32 would wrap round to the highest; it is held at bar 0 instead,
  // whose close is 100.
  EXPECT_EQ(CloseAt(&funcs_, 0, 1), 100.0);
  EXPECT_EQ(LastCall().CurBar, 0);
  EXPECT_EQ(Data().CurBar, std::numeric_limits<std::int32_t>::min());

  Data().CurBar = 5;
  // 5 + 2147483648 lies above the int32 range and is held at the highest value. The host is still
  // called, but has no bar there.
  EXPECT_EQ(CloseAt(&funcs_, 0, std::numeric_limits<std::int32_t>::min()), InvalidValue);
  EXPECT_EQ(LastCall().CurBar, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(Data().CurBar, 5);
}

}  // namespace
