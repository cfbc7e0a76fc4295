// A source whose bytes arrive in order (a pipe) made one that can be read
// at an offset, as the range reader needs: a feeder thread reads it ahead
// into blocks of a fixed size, and a read of bytes not yet there waits for
// them. Only a window of the input is held: the reader says which bytes no
// read will reach again (Release), and their blocks are freed; the feeder
// reads no further than a bounded number of blocks past the oldest held,
// unless a read waits for bytes further on (a record may span many blocks).
//
// The window owns its blocks and its feeder, and borrows the source it
// reads, which must outlive it. ReadAt, BytesUpTo and Release may be called
// from any thread; the others from the thread that made the window.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_PIPE_WINDOW_H_
#define WMA_TOOLS_WMA_RUN_INPUT_PIPE_WINDOW_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/wma_run/input/byte_source.h"

class CPipeWindow : public CByteSource {
 public:
  // Blocks of blockBytes bytes, the feeder holding at most windowBlocks of
  // them past the oldest held. REQUIRES: blockBytes >= 1, windowBlocks >= 2.
  CPipeWindow(CByteSource& input, std::size_t blockBytes, std::size_t windowBlocks);
  // Stops the feeder, at once when it waits for bytes that have not come.
  ~CPipeWindow() override;
  CPipeWindow(const CPipeWindow&) = delete;
  CPipeWindow& operator=(const CPipeWindow&) = delete;

  // Until the feeder starts, a read of bytes that have not come reads them
  // on the calling thread, into blocks; when no block can be had, the
  // window holds what came and reads on from the input itself, as after
  // StopFeeder.

  // Reads the input on the calling thread until more than bytes have come;
  // true when it ended, failed or left no room for a block first: the input
  // is then to be read in one pass, which meets the fault where the input
  // had it. REQUIRES: the feeder has not started.
  bool OnePassWithin(std::uint64_t bytes);
  // Starts the feeder; false when it cannot start, or when the window
  // already reads on from the input itself: one pass is then to read.
  bool StartFeeder();
  // Stops the feeder for good (a read it waits in ends at once, having
  // taken nothing): from then on
  // a read at the end of the bytes that came takes the next bytes of the
  // input itself, without holding them, so that one reader may go on in
  // order past the window. REQUIRES: no other thread reads the window.
  void StopFeeder();

  std::size_t BlockBytes() const noexcept { return BlockBytes_; }

  std::string Name() const override { return Input_.Name(); }
  // The next bytes in order, from the start (ReadAt at the window's own
  // place). Not to be called beside ReadAt from other threads.
  std::size_t Read(char* buffer, std::size_t size) override;
  bool CanReadAt() const noexcept override { return true; }
  // Waits for the bytes at offset. Throws what the input threw where it
  // failed; std::bad_alloc when the feeder could have no block for them,
  // or was stopped. REQUIRES: offset not below a released one.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override;
  // Waits until the bytes before offset have arrived or the input ended
  // before them, and returns offset or where it ended. Waiting here does
  // not move the feeder past its window. Throws as ReadAt.
  std::uint64_t BytesUpTo(std::uint64_t offset) const override;
  // No read will reach a byte before offset again: frees the blocks below.
  void Release(std::uint64_t offset) const override;
  // Stops the feeder's read and every wait for bytes, now and later: each
  // throws instead, so that the readers of a failed run end though the
  // writer stalls.
  void GiveUp() const override;

 private:
  void Feed();
  // Reads on the calling thread until the byte at offset has come or none
  // will; out of room for a block, reads on from the input itself.
  void ReadHere(std::uint64_t offset, std::unique_lock<std::mutex>& lock) const;
  // Reads the next bytes of the input into the last block, or a new one,
  // with lock released while it reads. False at the end of the input, on a
  // fault, or when no block can be had; each is noted for the readers.
  bool ReadMore(std::unique_lock<std::mutex>& lock) const;
  // Waits until the byte at offset has arrived or none will; wanting it
  // moves the feeder past its window. Throws, when none will, what stopped
  // the bytes (a fault, no room), unless the input ended.
  void WaitFor(std::uint64_t offset, bool wanting, std::unique_lock<std::mutex>& lock) const;

  CByteSource& Input_;
  const std::size_t BlockBytes_;
  const std::size_t WindowBlocks_;
  std::thread Feeder_;
  // What the feeder and the readers share, under Mutex_. Held blocks are
  // numbered from First_ in the input; the last is filled up to Arrived.
  mutable std::mutex Mutex_;
  mutable std::condition_variable Came_;    // bytes came, or none will
  mutable std::condition_variable Wanted_;  // the feeder may read on, or is to stop
  mutable std::deque<std::unique_ptr<char[]>> Blocks_;
  mutable std::vector<std::unique_ptr<char[]>> Spare_;  // freed blocks kept for the feeder
  mutable std::uint64_t First_ = 0;
  mutable std::uint64_t Arrived_ = 0;     // bytes that came, in all
  mutable std::uint64_t WantedUpTo_ = 0;  // a read waits for the bytes before this
  mutable bool Ended_ = false;
  mutable bool NoRoom_ = false;       // no block could be had, or the feeder was stopped
  mutable std::exception_ptr Fault_;  // what the input threw, where it failed
  mutable bool Stopping_ = false;
  mutable bool GivenUp_ = false;
  // Ends a read of the input that waits on its writer, for Stopping_.
  mutable CReadStop Stop_;
  bool Feeding_ = false;                // the feeder has started
  mutable bool Direct_ = false;         // no feeder: a read at DirectAt_ takes the input's bytes itself
  mutable std::uint64_t DirectAt_ = 0;  // where the input's next byte is, once Direct_
  mutable std::size_t Made_ = 0;        // blocks made, in all
  std::uint64_t At_ = 0;                // where Read is
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_PIPE_WINDOW_H_
