// The runner's test seams (tools/wma_run/base/test_seams.h) as the tests'
// build of the runner has them, driven by environment variables:
//   WMA_TEST_THREADS_THAT_START=N   formatting threads past the first N
//                                   fail to start, as under ulimit -u
//   WMA_TEST_OUT_OF_MEMORY=LIST     a formatting thread's allocation for a
//                                   chunk of the table throws
//                                   std::bad_alloc. LIST is comma-separated
//                                   WHO or WHO@MADE: WHO a worker's number
//                                   (from 0), "workers" for every worker or
//                                   "calling" for the calling thread; the
//                                   thread fails once it has made MADE
//                                   chunks (0 unless given: its first)
//   WMA_TEST_READER_OUT_OF_MEMORY=LIST  a reading thread's range throws
//                                   std::bad_alloc as it starts: LIST as
//                                   above, WHO a reading thread's number or
//                                   "workers", MADE the ranges it has read
//   WMA_TEST_PIPE_BLOCKS=N          the reader of a pipe has room for N
//                                   blocks of its bytes, no more: the
//                                   allocation of the next throws
//                                   std::bad_alloc
//   WMA_TEST_PAUSE_AT_TEMPORARY=N   once the Nth temporary file (from 1) is
//                                   in place, say so on standard error
//                                   ("wma-run: paused with NAME in place")
//                                   and wait for a signal
//   WMA_TEST_PAUSE_BETWEEN_RENAMES=1  once the table is renamed into
//                                   place and before the chart is, say so
//                                   ("wma-run: paused between the renames")
//                                   and pause
//   WMA_TEST_RESUME_WHEN=PATH       a pause ends once a file PATH exists
//   WMA_TEST_PROGRESS_AT_ONCE=1     the progress line is drawn from the start
//   WMA_TEST_GENERAL_READER=1       every row goes through the general
//                                   reader, none through the fast path
//   WMA_TEST_READ_BLOCK=N           the reader takes N bytes at a time
//   WMA_TEST_READ_RANGE=N           a file is cut into ranges of N bytes
//                                   for the reading threads, whatever its
//                                   size
// Unset, each seam does nothing, as in wma-run.
#include "tools/wma_run/base/test_seams.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// The number in the environment variable name; -1 when it is not set.
long Setting(const char* name) {
  const char* const value = std::getenv(name);
  return value == nullptr ? -1 : std::strtol(value, nullptr, 10);
}

std::atomic<long> TemporaryFiles{0};

// Waits for a signal, or until the file WMA_TEST_RESUME_WHEN names exists.
void Pause() {
  const char* const resume = std::getenv("WMA_TEST_RESUME_WHEN");
  for (;;) {
    if (resume != nullptr) {
      if (std::FILE* const file = std::fopen(resume, "rb")) {
        std::fclose(file);
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Whether the list in variable (WMA_TEST_OUT_OF_MEMORY's form) names worker (or the calling
// thread) once it has made made chunks.
bool OutOfMemory(const char* variable, unsigned worker, std::size_t made) {
  const char* const value = std::getenv(variable);
  if (value == nullptr) return false;
  std::string_view list(value);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    std::size_t from = 0;
    const std::size_t at = entry.find('@');
    if (at != std::string_view::npos) {
      from = std::strtoul(std::string(entry.substr(at + 1)).c_str(), nullptr, 10);
      entry = entry.substr(0, at);
    }
    const bool named = worker == test_seams::CallingThread
                           ? entry == "calling"
                           : entry == "workers" || (entry != "calling" &&
                                                    std::strtoul(std::string(entry).c_str(), nullptr, 10) == worker);
    if (named && made >= from) return true;
  }
  return false;
}

}  // namespace

namespace test_seams {

void BeforeThreadStart(unsigned started) {
  const long start = Setting("WMA_TEST_THREADS_THAT_START");
  if (start >= 0 && started >= static_cast<unsigned long>(start)) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

void BeforeChunkAllocation(unsigned worker, std::size_t made) {
  if (OutOfMemory("WMA_TEST_OUT_OF_MEMORY", worker, made)) throw std::bad_alloc();
}

void BeforeRangeRead(unsigned worker, std::size_t read) {
  if (OutOfMemory("WMA_TEST_READER_OUT_OF_MEMORY", worker, read)) throw std::bad_alloc();
}

void BeforePipeBlock(std::size_t made) {
  const long blocks = Setting("WMA_TEST_PIPE_BLOCKS");
  if (blocks >= 0 && made >= static_cast<unsigned long>(blocks)) throw std::bad_alloc();
}

void TemporaryFileInPlace(const std::string& created) {
  if (++TemporaryFiles != Setting("WMA_TEST_PAUSE_AT_TEMPORARY")) return;
  std::fprintf(stderr, "wma-run: paused with %s in place\n", created.c_str());
  std::fflush(stderr);
  Pause();
}

void BetweenRenames() {
  if (Setting("WMA_TEST_PAUSE_BETWEEN_RENAMES") != 1) return;
  std::fprintf(stderr, "wma-run: paused between the renames\n");
  std::fflush(stderr);
  Pause();
}

std::chrono::milliseconds ProgressDelay(std::chrono::milliseconds delay) {
  return Setting("WMA_TEST_PROGRESS_AT_ONCE") == 1 ? std::chrono::milliseconds(0) : delay;
}

bool PlainRowFastPath(bool on) { return Setting("WMA_TEST_GENERAL_READER") == 1 ? false : on; }

std::size_t ReadBlockSize(std::size_t size) {
  const long block = Setting("WMA_TEST_READ_BLOCK");
  return block > 0 && static_cast<unsigned long>(block) < size ? static_cast<std::size_t>(block) : size;
}

std::uint64_t ReadRangeBytes(std::uint64_t bytes) {
  const long range = Setting("WMA_TEST_READ_RANGE");
  return range > 0 ? static_cast<std::uint64_t>(range) : bytes;
}

}  // namespace test_seams
