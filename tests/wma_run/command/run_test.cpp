// The run: the plug-in over the sample's bars as one call, live, in updates
// of forming bars and after a history, every way ending as one call over
// all bars does; what Execute throws, told apart.

#include "tools/wma_run/command/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include "tests/support/expected_table.h"
#include "tests/support/plugin_fixture.h"
#include "tests/support/price_walk.h"
#include "tests/support/reference_wma.h"
#include "tests/support/same_end_state.h"
#include "tools/wma_run/command/forming_bar.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/output/table_writer.h"

namespace {

// The sample's first bars (all by default).
CPriceTable Sample(std::size_t bars = std::numeric_limits<std::size_t>::max()) {
  std::ifstream in(WMA_SAMPLE_FILE, std::ios::binary);
  std::string text;
  std::string line;
  for (std::size_t lines = 0; lines <= bars && std::getline(in, line); ++lines) text += line + '\n';
  return ReadPriceCsv(text, "sample");
}

std::vector<double> Closes(const CPriceTable& table) {
  std::vector<double> closes;
  for (const CBar& bar : table.Bars) closes.push_back(bar.Close);
  return closes;
}

TEST(RunPlugin, SampleTableMatchesThePlainComputation) {
  const CPriceTable table = Sample();
  ASSERT_EQ(table.Bars.size(), 5550u);
  const CRun run = RunPlugin(TestPlugin().Execute(), table.Bars, {});
  EXPECT_EQ(run.ExecuteCalls, 1);

  CStringSink sink;
  WriteTable(table.Dates, *run.Host, sink);
  const std::vector<double> closes = Closes(table);
  std::string want = expected::Header({"WMA"});
  for (std::size_t bar = 0; bar < closes.size(); ++bar) {
    want +=
        expected::Row(bar, std::string(table.Dates[bar]), closes[bar], {reference::WeightedAverage(closes, bar, 9.0)});
  }
  ASSERT_EQ(sink.Text.size(), want.size());
  EXPECT_TRUE(sink.Text == want);
  EXPECT_EQ(FormatSummary(*run.Host, run.ExecuteCalls),
            "bars 5550, Execute calls 1, MaxLookBack 8, LookBackExceeded 1, series \"/s_WMA,2\" 5550 values");
}

TEST(RunPlugin, LiveAgreesWithOneCall) {
  const CPriceTable table = Sample(400);
  ASSERT_EQ(table.Bars.size(), 400u);
  for (double length : {9.0, 14.0, 2.5, 0.0, -0.5, 50.0}) {
    for (std::int32_t start : {0, 7, -3, 399, 400, 1000}) {
      SCOPED_TRACE(std::to_string(length) + " from " + std::to_string(start));
      CRunOptions options;
      options.Length = length;
      options.StartBar = start;
      const CRun whole = RunPlugin(TestPlugin().Execute(), table.Bars, options);
      options.Live = true;
      const CRun live = RunPlugin(TestPlugin().Execute(), table.Bars, options);

      EXPECT_EQ(live.ExecuteCalls, 400);
      ExpectSameEndState(*live.Host, *whole.Host, "WMA");
    }
  }
}

// Bars of a random walk whose open, high and low differ from the close, so
// that every update of a forming bar shows the plug-in another close.
std::vector<CBar> Walk(std::size_t count) {
  CPriceWalk walk;
  walk.First = 100.0;
  walk.Step = 1.5;
  walk.Seed = 12345;
  return WalkBars(count, walk);
}

CPriceTable WalkTable(std::size_t count) {
  CPriceTable table;
  table.Bars = Walk(count);
  for (const CBar& bar : table.Bars) table.Dates.Append(std::to_string(bar.Date));
  return table;
}

// What a host that starts the formula on a forming bar ends with: the
// series is made on the bar's first update, so the bars before it read the
// close of that update (its open), as a series first made on a bar reads
// that bar's value on every bar before it. Later updates of the bar rewrite
// its own value only. Built here as a history of the bars up to start, the
// last one at its open, then that bar closed and the rest in one call.
CRun MadeOnAFormingBar(const std::vector<CBar>& bars, const CRunOptions& options) {
  const auto start = static_cast<std::size_t>(options.StartBar);
  std::vector<CBar> history(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(start) + 1);
  history.back().Close = history.back().Open;
  CRun run;
  run.Host = std::make_unique<CHostData>(history);
  if (options.Length) run.Host->SetInput(*options.Length);
  run.Host->Data()->CurBar = options.StartBar;
  TestPlugin().Execute()(run.Host->Data());
  run.Host->UpdateLastBar(bars[start]);
  for (std::size_t bar = start + 1; bar < bars.size(); ++bar) run.Host->AppendBar(bars[bar]);
  TestPlugin().Execute()(run.Host->Data());
  return run;
}

// Every forming bar runs again at each update with its new close; once the
// bar has closed, what is left is what one call over all bars leaves,
// but for a formula started on a bar past the first: its series was made on
// that bar's first update.
TEST(RunPlugin, TicksOfFormingBarsEndAsOneCall) {
  for (const CPriceTable& table : {Sample(300), WalkTable(300)}) {
    for (double length : {9.0, 2.5, 0.0}) {
      for (std::int32_t start : {0, 7}) {
        CRunOptions options;
        options.Length = length;
        options.StartBar = start;
        const CRun whole = RunPlugin(TestPlugin().Execute(), table.Bars, options);
        const CRun madeOnAForming = MadeOnAFormingBar(table.Bars, options);
        options.Live = true;
        for (unsigned ticks : {1u, 2u, 4u, 7u}) {
          SCOPED_TRACE(std::to_string(length) + " from " + std::to_string(start) + ", " + std::to_string(ticks) +
                       " updates");
          options.Ticks = ticks;
          const CRun live = RunPlugin(TestPlugin().Execute(), table.Bars, options);
          EXPECT_EQ(live.ExecuteCalls, 300 * static_cast<std::int64_t>(ticks));
          ExpectSameEndState(*live.Host, *(start > 0 && ticks > 1 ? madeOnAForming : whole).Host, "WMA");
        }
      }
    }
  }
}

// What the plug-in saw of the forming bar at each call.
struct CSeen {
  std::size_t Bars;
  double Close;
};
std::vector<CSeen> Seen;

void ExecuteAndRecord(CQvBaseData* data) {
  const std::vector<CBar>& bars = data->DataSources[0].Records[0].Bars;
  Seen.push_back({bars.size(), bars.empty() ? 0.0 : bars.back().Close});
  TestPlugin().Execute()(data);
}

TEST(RunPlugin, ExecuteSeesEveryUpdateOfTheFormingBar) {
  const std::vector<CBar> bars = Walk(3);
  CRunOptions options;
  options.Live = true;
  options.Ticks = 4;
  Seen.clear();
  RunPlugin(ExecuteAndRecord, bars, options);
  ASSERT_EQ(Seen.size(), 12u);
  for (std::size_t call = 0; call < Seen.size(); ++call) {
    const std::size_t bar = call / 4;
    const auto tick = static_cast<unsigned>(call % 4 + 1);
    EXPECT_EQ(Seen[call].Bars, bar + 1) << call;
    EXPECT_EQ(Seen[call].Close, FormingBar(bars[bar], tick, 4).Close) << call;
  }
}

// A history of K bars in one call, then the rest live, ends as one call
// over all bars (the formula started on a forming bar aside, as above); the
// first call sees the history alone, and no history makes no call of its
// own: the first call sees the first bar.
TEST(RunPlugin, HistoryThenStreamEndsAsOneCall) {
  const CPriceTable table = WalkTable(120);
  for (std::int32_t start : {0, 7, 119}) {
    CRunOptions options;
    options.Length = 9.0;
    options.StartBar = start;
    const CRun whole = RunPlugin(TestPlugin().Execute(), table.Bars, options);
    const CRun madeOnAForming = MadeOnAFormingBar(table.Bars, options);
    options.Live = true;
    for (std::size_t history : {std::size_t{0}, std::size_t{1}, std::size_t{50}, std::size_t{119}, std::size_t{120}}) {
      for (unsigned ticks : {1u, 3u}) {
        SCOPED_TRACE("from " + std::to_string(start) + ", history " + std::to_string(history) + ", " +
                     std::to_string(ticks) + " updates");
        options.HistoryBars = history;
        options.Ticks = ticks;
        Seen.clear();
        const CRun live = RunPlugin(ExecuteAndRecord, table.Bars, options);
        EXPECT_EQ(live.ExecuteCalls, (history > 0 ? 1 : 0) + static_cast<std::int64_t>((120 - history) * ticks));
        ASSERT_FALSE(Seen.empty());
        EXPECT_EQ(Seen.front().Bars, history > 0 ? history : 1);
        const bool formingStart = ticks > 1 && start > 0 && static_cast<std::size_t>(start) >= history;
        ExpectSameEndState(*live.Host, *(formingStart ? madeOnAForming : whole).Host, "WMA");
      }
    }
  }
  CRunOptions beyond;
  beyond.Live = true;
  beyond.HistoryBars = 121;
  EXPECT_THROW(RunPlugin(TestPlugin().Execute(), table.Bars, beyond), CUsageError);
}

// A history of no bars is no history: the calls are those of a live run
// without one, each over one bar more, never one over no bars.
TEST(RunPlugin, AnEmptyHistoryMakesNoCall) {
  const std::vector<CBar> bars = Walk(3);
  for (unsigned ticks : {1u, 2u}) {
    SCOPED_TRACE(std::to_string(ticks) + " updates");
    CRunOptions options;
    options.Live = true;
    options.Ticks = ticks;
    Seen.clear();
    RunPlugin(ExecuteAndRecord, bars, options);
    const std::vector<CSeen> withoutHistory = Seen;
    options.HistoryBars = 0;
    Seen.clear();
    const CRun run = RunPlugin(ExecuteAndRecord, bars, options);
    EXPECT_EQ(run.ExecuteCalls, 3 * static_cast<std::int64_t>(ticks));
    ASSERT_EQ(Seen.size(), 3u * ticks);
    for (std::size_t call = 0; call < Seen.size(); ++call) {
      EXPECT_EQ(Seen[call].Bars, call / ticks + 1) << call;
      EXPECT_EQ(Seen[call].Close, withoutHistory[call].Close) << call;
    }
  }
}

// Bars handed over in pieces, as the reader leaves them for a live run,
// run as the same bars in one vector, whichever piece the history ends in.
TEST(RunPlugin, BarsInPiecesRunAsOneVector) {
  const CPriceTable table = WalkTable(120);
  const std::size_t sizes[] = {0, 7, 50, 0, 63};
  const auto pieces = [&table, &sizes] {
    CBarPieces split;
    std::size_t at = 0;
    for (std::size_t size : sizes) {
      split.emplace_back(table.Bars.begin() + static_cast<std::ptrdiff_t>(at),
                         table.Bars.begin() + static_cast<std::ptrdiff_t>(at + size));
      at += size;
    }
    return split;
  };
  CRunOptions options;
  options.Length = 9.0;
  ExpectSameEndState(*RunPlugin(TestPlugin().Execute(), pieces(), options).Host,
                     *RunPlugin(TestPlugin().Execute(), table.Bars, options).Host, "WMA");
  options.Live = true;
  options.Ticks = 2;
  for (std::optional<std::size_t> history :
       {std::optional<std::size_t>(), std::optional<std::size_t>(0), std::optional<std::size_t>(5),
        std::optional<std::size_t>(7), std::optional<std::size_t>(60), std::optional<std::size_t>(120)}) {
    SCOPED_TRACE(history ? std::to_string(*history) : "no history");
    options.HistoryBars = history;
    const CRun split = RunPlugin(TestPlugin().Execute(), pieces(), options);
    const CRun whole = RunPlugin(TestPlugin().Execute(), table.Bars, options);
    EXPECT_EQ(split.ExecuteCalls, whole.ExecuteCalls);
    ExpectSameEndState(*split.Host, *whole.Host, "WMA");
  }
}

// Memory running out inside Execute is out of memory, named as such;
// anything else Execute throws is the plug-in's failure.
void ThrowsBadAlloc(CQvBaseData*) { throw std::bad_alloc(); }
void ThrowsRuntimeError(CQvBaseData*) { throw std::runtime_error("no prices today"); }

TEST(RunPlugin, WhatExecuteThrowsIsToldApart) {
  const CPriceTable table = Sample(20);
  for (bool live : {false, true}) {
    CRunOptions options;
    options.Live = live;
    try {
      RunPlugin(ThrowsBadAlloc, table.Bars, options);
      ADD_FAILURE() << "std::bad_alloc did not escape";
    } catch (const COutOfMemory& error) {
      EXPECT_STREQ(error.what(), "out of memory while the plug-in's Execute ran");
    }
    try {
      RunPlugin(ThrowsRuntimeError, table.Bars, options);
      ADD_FAILURE() << "std::runtime_error did not escape";
    } catch (const CPluginFailure& error) {
      EXPECT_STREQ(error.what(), "no prices today");
    }
  }
}

}  // namespace
