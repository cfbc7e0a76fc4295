// Test seams: the few points where a test of the runner makes it fail or
// pause on purpose, since the failures they stand for (a thread that cannot
// start or allocate, a signal at a given moment, a slow run) cannot be brought about
// from outside in every build. wma-run links base/test_seams_none.cpp,
// where every seam does nothing; only the tests' build of the runner
// (wma-run-test-seams, and the runner's unit tests) links
// tests/wma_run/test_seams.cpp, which reads the WMA_TEST_* environment
// variables documented there. Called from any thread.
#ifndef WMA_TOOLS_WMA_RUN_BASE_TEST_SEAMS_H_
#define WMA_TOOLS_WMA_RUN_BASE_TEST_SEAMS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace test_seams {

// Called before the formatting thread numbered started (0 for the first)
// is started. May throw std::system_error, as a thread that cannot start
// does.
void BeforeThreadStart(unsigned started);

// The number BeforeChunkAllocation knows the calling thread by, when it
// formats chunks itself because no worker is left.
inline constexpr unsigned CallingThread = ~0u;

// Called on a formatting thread before it allocates the room for a chunk
// of the table: worker is the thread's number (0 for the first started),
// or CallingThread; made is how many chunks that thread has made so far.
// May throw std::bad_alloc, as that allocation does when memory runs out.
void BeforeChunkAllocation(unsigned worker, std::size_t made);

// Called on a reading thread (worker, from 0) before it reads a range of
// the input, of which it has read read so far. May throw std::bad_alloc, as
// the range's allocations do when memory runs out.
void BeforeRangeRead(unsigned worker, std::size_t read);

// Called before the reader of a pipe allocates a block for its bytes, of
// which it has made made so far. May throw std::bad_alloc, as that
// allocation does when memory runs out.
void BeforePipeBlock(std::size_t made);

// Called once the temporary file created is in place beside its target,
// registered for removal on an interrupt. May pause the program for good.
void TemporaryFileInPlace(const std::string& created);

// Called between the table's rename into place and the chart's, while
// interrupts are held. May pause the program.
void BetweenRenames();

// The time a run lasts before its progress line is drawn: delay, or less.
std::chrono::milliseconds ProgressDelay(std::chrono::milliseconds delay);

// Whether the reader takes plain rows through its fast path: on, or off.
bool PlainRowFastPath(bool on);

// The bytes the reader takes from its input at a time: size, or fewer, so
// that records straddle the blocks.
std::size_t ReadBlockSize(std::size_t size);

// The bytes of each range the reader cuts a file into for its threads:
// bytes (0: chosen by the size of the file), or fewer, so that records
// straddle the cuts in every way.
std::uint64_t ReadRangeBytes(std::uint64_t bytes);

}  // namespace test_seams

#endif  // WMA_TOOLS_WMA_RUN_BASE_TEST_SEAMS_H_
