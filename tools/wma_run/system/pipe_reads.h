// Reading an input whose bytes come as a writer sends them (a pipe, a FIFO,
// a socket, a terminal) in a way that another thread can stop: a reader
// that waits on a writer who stalls, and holds the input open, is not stuck
// there for good. The build picks pipe_reads_posix.cpp or
// pipe_reads_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_PIPE_READS_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_PIPE_READS_H_

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

// What stops a ReadAsItComes on another thread. Stop and Stopped may be
// called from any thread; the others from the one that owns the stop.
class CReadStop {
 public:
  // Throws std::system_error when the system has no room for what wakes a
  // waiting read.
  CReadStop();
  ~CReadStop();
  CReadStop(const CReadStop&) = delete;
  CReadStop& operator=(const CReadStop&) = delete;

  // Makes every ReadAsItComes given this stop, waiting now or called
  // later, return Stopped without reading, until Reset.
  void Stop() noexcept;
  void Reset() noexcept;
  bool Stopped() const noexcept { return Stopped_.load(); }
  // What a waiting read watches besides its input (a descriptor that
  // becomes readable on Stop); -1 where reads poll the flag instead.
  int WakeDescriptor() const noexcept { return Wake_[0]; }

 private:
  std::atomic<bool> Stopped_{false};
  int Wake_[2] = {-1, -1};
};

enum class CReadResult {
  Bytes,    // got bytes, at least one
  End,      // the input ended
  Stopped,  // the stop was given first; nothing was read
  Failed,   // the system refused; reason says why
};

// Reads up to size bytes of file as they come: waits for the first, then
// takes what has come, up to size, in one read of the system, past the C
// library's buffer, which must hold none of file's bytes (nothing reads
// file through the C library). stop may be null: the read then waits for
// as long as the writer does. REQUIRES: size >= 1.
CReadResult ReadAsItComes(std::FILE* file, char* buffer, std::size_t size, const CReadStop* stop, std::size_t& got,
                          std::string& reason);

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_PIPE_READS_H_
