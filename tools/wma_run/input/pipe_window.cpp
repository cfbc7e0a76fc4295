#include "tools/wma_run/input/pipe_window.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tools/wma_run/base/test_seams.h"

CPipeWindow::CPipeWindow(CByteSource& input, std::size_t blockBytes, std::size_t windowBlocks)
    : Input_(input),
      BlockBytes_(std::max<std::size_t>(blockBytes, 1)),
      WindowBlocks_(std::max<std::size_t>(windowBlocks, 2)) {}

CPipeWindow::~CPipeWindow() {
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    Stopping_ = true;
  }
  Stop_.Stop();
  Wanted_.notify_all();
  if (Feeder_.joinable()) Feeder_.join();
}

void CPipeWindow::GiveUp() const {
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    Stopping_ = GivenUp_ = true;
  }
  Stop_.Stop();
  Wanted_.notify_all();
  Came_.notify_all();
}

bool CPipeWindow::OnePassWithin(std::uint64_t bytes) {
  std::unique_lock<std::mutex> lock(Mutex_);
  ReadHere(bytes, lock);
  return Arrived_ <= bytes;
}

void CPipeWindow::ReadHere(std::uint64_t offset, std::unique_lock<std::mutex>& lock) const {
  while (offset >= Arrived_ && ReadMore(lock)) {
  }
  if (offset >= Arrived_ && NoRoom_) {
    Direct_ = true;
    DirectAt_ = Arrived_;
  }
}

bool CPipeWindow::StartFeeder() {
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    if (Direct_) return false;
    // Set before the thread exists, so that no read fills blocks on its own thread beside the
    // feeder; undone below when no thread can start.
    Feeding_ = true;
  }
  try {
    Feeder_ = std::thread([this] { Feed(); });
    return true;
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  const std::lock_guard<std::mutex> lock(Mutex_);
  Feeding_ = false;
  return false;
}

void CPipeWindow::StopFeeder() {
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    Stopping_ = true;
  }
  Stop_.Stop();
  Wanted_.notify_all();
  if (Feeder_.joinable()) Feeder_.join();
  Stop_.Reset();
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    if (!Direct_) DirectAt_ = Arrived_;
    Direct_ = true;
    Spare_.clear();
  }
  Came_.notify_all();
}

void CPipeWindow::Feed() {
  std::unique_lock<std::mutex> lock(Mutex_);
  for (;;) {
    // With 4 blocks of 10 bytes and First_ at 2, the feeder reads on while fewer than 60 bytes
    // have come; a read waiting for later bytes lifts that limit.
    Wanted_.wait(lock, [this] {
      return Stopping_ || Arrived_ < (First_ + WindowBlocks_) * BlockBytes_ || WantedUpTo_ > Arrived_;
    });
    if (Stopping_ || !ReadMore(lock)) return;
  }
}

bool CPipeWindow::ReadMore(std::unique_lock<std::mutex>& lock) const {
  if (Ended_ || Fault_ || NoRoom_ || GivenUp_) return false;
  const std::size_t fill = static_cast<std::size_t>(Arrived_ % BlockBytes_);
  if (fill == 0) {
    std::unique_ptr<char[]> block;
    if (!Spare_.empty()) {
      block = std::move(Spare_.back());
      Spare_.pop_back();
    } else {
      lock.unlock();
      try {
        test_seams::BeforePipeBlock(Made_);
        block.reset(new char[BlockBytes_]);
      } catch (const std::bad_alloc&) {
      }
      lock.lock();
      if (!block) {
        NoRoom_ = true;
        Came_.notify_all();
        return false;
      }
      ++Made_;
    }
    Blocks_.push_back(std::move(block));
  }
  // Only this thread adds bytes or blocks, and the block being filled is
  // never released: it stays while the lock is not held.
  char* const into = Blocks_.back().get() + fill;
  std::size_t got = 0;
  bool stopped = false;
  lock.unlock();
  try {
    got = Input_.ReadUnlessStopped(into, BlockBytes_ - fill, Stop_, stopped);
  } catch (...) {
    lock.lock();
    Fault_ = std::current_exception();
    Came_.notify_all();
    return false;
  }
  lock.lock();
  if (stopped) {
    // Nothing was taken: the input's next byte is still Arrived_.
    if (fill == 0) Blocks_.pop_back();
    return false;
  }
  if (got == 0) {
    // A block made for bytes that never came goes.
    if (fill == 0) Blocks_.pop_back();
    Ended_ = true;
  }
  Arrived_ += got;
  Came_.notify_all();
  return got != 0;
}

void CPipeWindow::WaitFor(std::uint64_t offset, bool wanting, std::unique_lock<std::mutex>& lock) const {
  while (offset >= Arrived_ && !Ended_ && !Fault_ && !NoRoom_ && !Direct_ && !GivenUp_) {
    if (wanting && WantedUpTo_ <= offset) {
      WantedUpTo_ = offset + 1;
      Wanted_.notify_all();
    }
    Came_.wait(lock);
  }
}

std::size_t CPipeWindow::Read(char* buffer, std::size_t size) {
  const std::size_t count = ReadAt(At_, buffer, size);
  At_ += count;
  return count;
}

std::size_t CPipeWindow::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  if (size == 0) return 0;
  std::unique_lock<std::mutex> lock(Mutex_);
  if (offset < First_ * BlockBytes_) throw std::logic_error("a read below the bytes the window holds");
  if (Feeding_) {
    WaitFor(offset, true, lock);
  } else if (!Direct_) {
    ReadHere(offset, lock);
  }
  if (GivenUp_) throw std::runtime_error("the pipe's reader gave up");
  if (offset < Arrived_) {
    const char* const block = Blocks_[static_cast<std::size_t>(offset / BlockBytes_ - First_)].get();
    const std::size_t in = static_cast<std::size_t>(offset % BlockBytes_);
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>({size, Arrived_ - offset, BlockBytes_ - in}));
    // Arrived bytes stay where they are until released, which no read
    // that may still come allows.
    lock.unlock();
    std::memcpy(buffer, block + in, count);
    return count;
  }
  if (Fault_) std::rethrow_exception(Fault_);
  if (Direct_ && offset == DirectAt_ && !Ended_) {
    std::size_t got = 0;
    try {
      got = Input_.Read(buffer, size);
    } catch (...) {
      Fault_ = std::current_exception();
      throw;
    }
    if (got == 0) Ended_ = true;
    DirectAt_ += got;
    return got;
  }
  if (Ended_ && offset >= (Direct_ ? DirectAt_ : Arrived_)) return 0;
  if (Direct_) throw std::logic_error("a read out of order past the bytes the window holds");
  throw std::bad_alloc();
}

std::uint64_t CPipeWindow::BytesUpTo(std::uint64_t offset) const {
  if (offset == 0) return 0;
  std::unique_lock<std::mutex> lock(Mutex_);
  WaitFor(offset - 1, false, lock);
  if (GivenUp_) throw std::runtime_error("the pipe's reader gave up");
  if (offset <= Arrived_) return offset;
  // A fault shows where a read reaches it, after the faults of the rows
  // before.
  if (Ended_ || Fault_) return Arrived_;
  throw std::bad_alloc();
}

void CPipeWindow::Release(std::uint64_t offset) const {
  // Declared outside the locked scope, so that the memory is given back after the mutex is free.
  std::vector<std::unique_ptr<char[]>> freed;
  {
    const std::lock_guard<std::mutex> lock(Mutex_);
    // Rounded down, so that a block only partly before offset stays: with blocks of 10 bytes,
    // offset 37 and 60 bytes arrived, blocks 0 to 2 go.
    const std::uint64_t below = std::min(offset, Arrived_) / BlockBytes_;
    while (First_ < below && !Blocks_.empty()) {
      // The block being filled is never below: Arrived_ is past it.
      if (!Ended_ && Spare_.size() < WindowBlocks_) {
        Spare_.push_back(std::move(Blocks_.front()));
      } else {
        freed.push_back(std::move(Blocks_.front()));
      }
      Blocks_.pop_front();
      ++First_;
    }
  }
  Wanted_.notify_all();
}
