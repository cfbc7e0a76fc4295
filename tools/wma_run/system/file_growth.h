// Waiting for a regular file to grow: what a run that follows a file a
// writer appends to does between two reads. Linux watches the file with
// the kernel's notifications and looks at it at least every 10 ms besides
// (a write on another machine's share sends none); Windows looks every few
// ms. The build picks file_growth_posix.cpp or file_growth_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_FILE_GROWTH_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_FILE_GROWTH_H_

#include <string>

#include "tools/wma_run/system/pipe_reads.h"

// Owned by the thread that waits; not thread-safe.
class CGrowthWatch {
 public:
  // Watches the file at path for writes where the system offers that;
  // an empty path (standard input) or one the system cannot watch is only
  // looked at. Never throws for a watch it cannot set.
  explicit CGrowthWatch(const std::string& path) noexcept;
  ~CGrowthWatch();
  CGrowthWatch(const CGrowthWatch&) = delete;
  CGrowthWatch& operator=(const CGrowthWatch&) = delete;

  // Returns once the file may have changed, 10 ms at most after the call,
  // or at once when stop is stopped (a Stop from another thread or a
  // signal handler ends the wait). The caller then looks at the file's
  // size: a return says only that it is worth a look.
  void Wait(const CReadStop& stop) noexcept;

 private:
  int Notify_ = -1;  // the notification descriptor, -1 when none
};

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_FILE_GROWTH_H_
