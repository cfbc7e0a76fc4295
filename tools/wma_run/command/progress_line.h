// A one-line progress display for long runs: the phase, the bars so far
// and the percent done, redrawn in place a few times a second once the run
// has lasted a moment, and cleared before anything else is written there.
//
// Meant for a terminal: the runner gives it standard error only when that
// is one, so logs and pipes see nothing of it. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_PROGRESS_LINE_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_PROGRESS_LINE_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tools/wma_run/base/progress.h"

class CProgressLine final : public CProgress {
 public:
  // Draws on out, nothing before delay has passed since construction;
  // never when out is null.
  explicit CProgressLine(std::FILE* out, std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
  ~CProgressLine() { Clear(); }
  CProgressLine(const CProgressLine&) = delete;
  CProgressLine& operator=(const CProgressLine&) = delete;

  // A new phase is drawn at once, the same one a few times a second. Cheap
  // when nothing is drawn.
  void Report(const char* phase, std::uint64_t bars, std::uint64_t done, std::uint64_t total) override;
  // Removes the line, if one is drawn.
  void Clear();

 private:
  using CClock = std::chrono::steady_clock;
  std::FILE* Out_;
  CClock::time_point Start_;     // nothing is drawn before
  CClock::time_point NextDraw_;  // the same phase is not drawn again before
  const char* Phase_ = nullptr;  // the phase drawn last
  std::size_t Drawn_ = 0;        // characters of the line on screen
};

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_PROGRESS_LINE_H_
