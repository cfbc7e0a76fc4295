// A one-line progress display for long runs: the phase, the bars so far
// and the percent done, redrawn in place a few times a second once the run
// has lasted a moment, and cleared before anything else is written there.
//
// Meant for a terminal: the runner gives it standard error only when that
// is one, so logs and pipes see nothing of it. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_PROGRESS_H_
#define WMA_TOOLS_WMA_RUN_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// How many bars a phase handles between two reports, so that it reads the
// clock rarely.
inline constexpr std::size_t ProgressEvery = 1 << 16;

class CProgress {
 public:
  // Draws on out, nothing before delay has passed since construction;
  // never when out is null.
  explicit CProgress(std::FILE* out, std::chrono::milliseconds delay = std::chrono::milliseconds(1000));
  ~CProgress() { Clear(); }
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;

  // Where the run stands: in phase, bars so far, done of total units of
  // work (bytes, bars); total 0 when unknown. A new phase is drawn at once,
  // the same one a few times a second. Cheap when nothing is drawn.
  void Report(const char* phase, std::uint64_t bars, std::uint64_t done, std::uint64_t total);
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

#endif  // WMA_TOOLS_WMA_RUN_PROGRESS_H_
