// Running the plug-in over a feed that grows: the history in one Execute
// call, then a call for every row, each row an update of the bar of its
// time (the forming bar again in place) or the opening of the next, and
// the table streamed as the calls fix each bar (output/table_stream.h).
// Rows that cannot be folded in are reported and left out; the feed goes
// on.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_FOLLOW_RUN_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_FOLLOW_RUN_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"
#include "tools/wma_run/follow/followed_input.h"
#include "tools/wma_run/input/date_texts.h"
#include "tools/wma_run/output/table_stream.h"

// The rows left out, by why.
struct CRowsLeftOut {
  std::uint64_t Bad = 0;         // refused as batch refuses them
  std::uint64_t OutOfOrder = 0;  // a time before the last bar's
  std::uint64_t Late = 0;        // a trade for a bar before the forming one
  std::uint64_t Total() const noexcept { return Bad + OutOfOrder + Late; }
};

// How a feed is read and run.
struct CFollowOptions {
  std::optional<double> Length;             // the plug-in's first input
  std::optional<std::int64_t> BarInterval;  // nanoseconds: the rows are trades for bars of it
  // Called once, when the history's call has returned and just before its
  // lines go out (at once when there is no history): from then on an
  // interrupt may end the feed as its end does; before, it ends the run as
  // it ends a batch run.
  void (*HistoryAnswered)() = nullptr;
};

struct CFollowRun {
  std::unique_ptr<CHostData> Host;
  CDateTexts Dates;
  std::int64_t ExecuteCalls = 0;
  CRowsLeftOut LeftOut;
};

// Follows input until it ends (a pipe's end, a stop of its reads): a file's
// history, its rows folded as later rows are, in one call; then a call for
// each row. Writes each call's lines to table and flushes them before the
// next read, and the last bar's closed line at the end. Each row left out,
// and each line plotted after the header, is reported through report (one
// message, without the program's name). With a bar interval each trade is
// an update of the bar it falls in (follow/feed_rows.h), and a late trade
// is left out. Throws CInputError for a header refused, no bar at all, and
// what ends the reading (a file that shrinks); what Execute throws as
// RunPlugin does; COutputError. REQUIRES: options.BarInterval, when given,
// >= 1.
CFollowRun FollowPlugin(ExecuteFunction execute, CFollowedInput& input, CTableStream& table,
                        const CFollowOptions& options, void (*report)(const std::string& message));

// ", rows left out N (bad B, out of order O, late L)", or nothing when no
// row was left out: the end of a followed run's summary.
std::string LeftOutSummary(const CRowsLeftOut& leftOut);

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_FOLLOW_RUN_H_
