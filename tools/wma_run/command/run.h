// Running the plug-in over a table of bars, the way a charting host does:
// in one Execute call over the whole history, or bar by bar as bars arrive.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_RUN_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_RUN_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/qv_base_data.h"
#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/progress.h"
#include "tools/wma_run/input/bar_store.h"

struct CRunOptions {
  std::optional<double> Length;  // the first input record; none: no inputs
  std::int32_t StartBar = 0;     // CurBar before the first call
  bool Live = false;             // bars arrive one at a time, Execute after each
  // Live: updates of each forming bar, Execute after every one (see
  // FormingBar); 1 is the whole bar at once.
  unsigned Ticks = 1;
  // Live: bars the host holds before the first call, which runs over them
  // all at once; the rest arrive live. None: every bar arrives live.
  std::optional<std::size_t> HistoryBars;
  CProgress* Progress = nullptr;  // hears how far the run has come, when not null
};

struct CRun {
  std::unique_ptr<CHostData> Host;
  std::int64_t ExecuteCalls = 0;
};

// Runs execute over bars. Live: one call over the history first, when
// there is one; then adds one bar as it forms, update by update, calling
// Execute after each, then the next bar, leaving CurBar as each call left
// it. Otherwise: one call over all bars, which the host takes over as they
// are (pass them with std::move to spare a copy).
// Throws COutOfMemory when Execute throws std::bad_alloc, CPluginFailure
// when it throws anything else, CUsageError when the history is longer
// than the bars.
CRun RunPlugin(ExecuteFunction execute, std::vector<CBar> bars, const CRunOptions& options);
// The same for bars in pieces, as the reader leaves them with JoinBars off.
// Live, each piece is freed once the host holds its bars, so that the bars
// are held once.
CRun RunPlugin(ExecuteFunction execute, CBarPieces pieces, const CRunOptions& options);

// One call of execute on host's data. Throws COutOfMemory when Execute
// throws std::bad_alloc, CPluginFailure when it throws anything else.
void CallPlugin(ExecuteFunction execute, CHostData& host);

// One line: bars, Execute calls, the look-back figures and the series
// stored, with their lengths.
std::string FormatSummary(const CHostData& host, std::int64_t executeCalls);

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_RUN_H_
