// Hearing how far a long run has come: the reader, the run and the writer
// report to a CProgress, and the command decides what to show
// (command/progress_line.h draws a line on a terminal).
#ifndef WMA_TOOLS_WMA_RUN_BASE_PROGRESS_H_
#define WMA_TOOLS_WMA_RUN_BASE_PROGRESS_H_

#include <cstddef>
#include <cstdint>

// How many bars a phase handles between two reports, so that a report,
// which may read the clock, stays rare.
inline constexpr std::size_t ProgressEvery = 1 << 16;

class CProgress {
 public:
  // Where the run stands: in phase, bars so far, done of total units of
  // work (bytes, bars); total 0 when unknown. phase is a string literal.
  // Called from the thread that runs the phase.
  virtual void Report(const char* phase, std::uint64_t bars, std::uint64_t done, std::uint64_t total) = 0;

 protected:
  ~CProgress() = default;
};

#endif  // WMA_TOOLS_WMA_RUN_BASE_PROGRESS_H_
