#include "tools/wma_run/output/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tools/wma_run/base/test_seams.h"

namespace {

// What the workers and the writing thread share, under Mutex.
struct CChunks {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::size_t Next = 0;                          // the next new chunk a worker takes
  std::size_t Written = 0;                       // chunks the writing thread has taken
  std::vector<std::optional<std::string>> Made;  // chunk i, once made, in Made[i % Made.size()]
  std::vector<std::size_t> HandedBack;           // chunks taken by a worker that ran out of memory
  // Texts of chunks written, emptied, for the workers to make new chunks
  // in, so that their room is had once, not for every chunk: one for each
  // worker at most, reserved, so that keeping one allocates nothing.
  std::vector<std::string> Spare;
  unsigned Working = 0;                          // workers started and not yet stopped
  std::vector<unsigned> Ended;                   // workers stopped, not yet joined
  std::exception_ptr Failure;                    // the first exception of a worker but std::bad_alloc
  bool Stopped = false;                          // the writing thread is done, however it ended

  // Whether a worker may take a new chunk: two for each worker still at
  // work are held at most, so that the memory held shrinks with the workers.
  bool RoomForNext() const { return Next < Written + 2 * std::size_t{Working}; }

  // A worker stops: it no longer counts as working, and waits to be
  // joined. REQUIRES: Mutex held. Allocates nothing: Ended and HandedBack
  // have room for every worker.
  void End(unsigned worker) {
    --Working;
    Ended.push_back(worker);
    Changed.notify_all();
  }
};

void Work(CChunks& chunks, unsigned worker, std::size_t count,
          const std::function<void(std::size_t, std::string&)>& make) {
  std::string out;
  for (std::size_t made = 0;; ++made) {
    std::size_t chunk = 0;
    {
      std::unique_lock<std::mutex> lock(chunks.Mutex);
      chunks.Changed.wait(lock, [&] {
        return chunks.Stopped || chunks.Failure || !chunks.HandedBack.empty() || chunks.Next == count ||
               chunks.RoomForNext();
      });
      if (chunks.Stopped || chunks.Failure || (chunks.HandedBack.empty() && chunks.Next == count)) {
        chunks.End(worker);
        return;
      }
      if (!chunks.HandedBack.empty()) {
        // The earliest first: the writing thread waits for it.
        const auto earliest = std::min_element(chunks.HandedBack.begin(), chunks.HandedBack.end());
        chunk = *earliest;
        chunks.HandedBack.erase(earliest);
      } else {
        chunk = chunks.Next++;
      }
      if (!chunks.Spare.empty()) {
        out = std::move(chunks.Spare.back());
        chunks.Spare.pop_back();
      }
    }
    try {
      test_seams::BeforeChunkAllocation(worker, made);
      make(chunk, out);
    } catch (const std::bad_alloc&) {
      // This thread cannot have the memory it formats in: its chunk goes
      // back to the others, or to the writing thread once none is left.
      std::string().swap(out);
      const std::lock_guard<std::mutex> lock(chunks.Mutex);
      chunks.HandedBack.push_back(chunk);
      chunks.End(worker);
      return;
    } catch (...) {
      const std::lock_guard<std::mutex> lock(chunks.Mutex);
      if (!chunks.Failure) chunks.Failure = std::current_exception();
      chunks.End(worker);
      return;
    }
    const std::lock_guard<std::mutex> lock(chunks.Mutex);
    chunks.Made[chunk % chunks.Made.size()] = std::move(out);
    out = std::string();
    chunks.Changed.notify_all();
  }
}

// Stops the workers and waits for them, however the writing ends.
class CWorkers {
 public:
  explicit CWorkers(CChunks& chunks, unsigned workers) : Chunks_(chunks) { Threads_.reserve(workers); }
  ~CWorkers() {
    {
      const std::lock_guard<std::mutex> lock(Chunks_.Mutex);
      Chunks_.Stopped = true;
    }
    Chunks_.Changed.notify_all();
    for (std::thread& thread : Threads_) {
      if (thread.joinable()) thread.join();
    }
  }
  CWorkers(const CWorkers&) = delete;
  CWorkers& operator=(const CWorkers&) = delete;

  // Starts a worker, counted as working; false when the system has no
  // thread for it (too many threads, too little memory for a stack or for
  // the thread's state).
  template <typename... Arguments>
  bool TryStart(Arguments&&... arguments) {
    {
      const std::lock_guard<std::mutex> lock(Chunks_.Mutex);
      ++Chunks_.Working;
    }
    try {
      test_seams::BeforeThreadStart(static_cast<unsigned>(Threads_.size()));
      Threads_.emplace_back(std::forward<Arguments>(arguments)...);
      return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    const std::lock_guard<std::mutex> lock(Chunks_.Mutex);
    --Chunks_.Working;
    return false;
  }
  unsigned Started() const noexcept { return static_cast<unsigned>(Threads_.size()); }

  // Joins the workers that have stopped, so that their stacks go back to
  // the system before the calling thread needs the memory. Each has left
  // Mutex for good, so they are joined under it. REQUIRES: Mutex held.
  void JoinEnded() {
    for (unsigned worker : Chunks_.Ended) Threads_[worker].join();
    Chunks_.Ended.clear();
  }

 private:
  CChunks& Chunks_;
  std::vector<std::thread> Threads_;
};

}  // namespace

void WriteChunksInOrder(std::size_t count, unsigned workers, const std::function<void(std::size_t, std::string&)>& make,
                        CByteSink& sink, const std::function<void(std::size_t)>& written) {
  CChunks chunks;
  chunks.Made.resize(2 * std::size_t{workers});
  chunks.HandedBack.reserve(workers);
  chunks.Spare.reserve(workers);
  chunks.Ended.reserve(workers);
  CWorkers threads(chunks, workers);
  for (unsigned i = 0; i < workers; ++i) {
    if (!threads.TryStart(Work, std::ref(chunks), threads.Started(), count, std::cref(make))) break;
  }
  std::size_t madeHere = 0;
  for (std::size_t chunk = 0; chunk < count; ++chunk) {
    std::string out;
    bool mine = false;
    {
      std::unique_lock<std::mutex> lock(chunks.Mutex);
      std::optional<std::string>& made = chunks.Made[chunk % chunks.Made.size()];
      for (;;) {
        chunks.Changed.wait(
            lock, [&] { return chunks.Failure || made.has_value() || chunks.Working == 0 || !chunks.Ended.empty(); });
        if (chunks.Ended.empty()) break;
        threads.JoinEnded();
      }
      if (chunks.Failure) std::rethrow_exception(chunks.Failure);
      if (made.has_value()) {
        out = std::move(*made);
        made.reset();
      } else {
        // No worker is left to make it (none started, or every one ran
        // out of memory): the calling thread makes it, and those after,
        // in the room of a chunk written before.
        mine = true;
        if (!chunks.Spare.empty()) {
          out = std::move(chunks.Spare.back());
          chunks.Spare.pop_back();
        }
      }
      chunks.Written = chunk + 1;
    }
    chunks.Changed.notify_all();
    if (mine) {
      try {
        test_seams::BeforeChunkAllocation(test_seams::CallingThread, madeHere++);
        make(chunk, out);
      } catch (const std::bad_alloc&) {
        // The workers are gone: the room kept for them goes, and so do the
        // later chunks they made, which this thread makes again in turn.
        {
          const std::lock_guard<std::mutex> lock(chunks.Mutex);
          chunks.Spare.clear();
          for (std::optional<std::string>& later : chunks.Made) later.reset();
        }
        out = std::string();
        test_seams::BeforeChunkAllocation(test_seams::CallingThread, madeHere++);
        make(chunk, out);
      }
    }
    sink.Write(out.data(), out.size());
    written(chunk);
    out.clear();
    const std::lock_guard<std::mutex> lock(chunks.Mutex);
    if (chunks.Spare.size() < workers) chunks.Spare.push_back(std::move(out));
  }
}
