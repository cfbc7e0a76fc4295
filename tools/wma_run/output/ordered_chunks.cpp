#include "tools/wma_run/output/ordered_chunks.h"

#include <condition_variable>
#include <exception>
#include <mutex>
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
  std::size_t Next = 0;                          // the next chunk a worker takes
  std::size_t Written = 0;                       // chunks the writing thread has taken
  std::vector<std::optional<std::string>> Made;  // chunk i, once made, in Made[i % Made.size()]
  std::exception_ptr Failure;                    // the first exception of a worker
  bool Stopped = false;                          // the writing thread is done, however it ended
};

void Work(CChunks& chunks, std::size_t count, const std::function<void(std::size_t, std::string&)>& make) {
  for (;;) {
    std::size_t chunk = 0;
    {
      std::unique_lock<std::mutex> lock(chunks.Mutex);
      chunks.Changed.wait(lock, [&] {
        return chunks.Stopped || chunks.Failure || chunks.Next == count ||
               chunks.Next < chunks.Written + chunks.Made.size();
      });
      if (chunks.Stopped || chunks.Failure || chunks.Next == count) return;
      chunk = chunks.Next++;
    }
    std::string out;
    try {
      make(chunk, out);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(chunks.Mutex);
      if (!chunks.Failure) chunks.Failure = std::current_exception();
      chunks.Changed.notify_all();
      return;
    }
    const std::lock_guard<std::mutex> lock(chunks.Mutex);
    chunks.Made[chunk % chunks.Made.size()] = std::move(out);
    chunks.Changed.notify_all();
  }
}

// Stops the workers and waits for them, however the writing ends.
class CWorkers {
 public:
  explicit CWorkers(CChunks& chunks) : Chunks_(chunks) {}
  ~CWorkers() {
    {
      const std::lock_guard<std::mutex> lock(Chunks_.Mutex);
      Chunks_.Stopped = true;
    }
    Chunks_.Changed.notify_all();
    for (std::thread& thread : Threads_) thread.join();
  }
  CWorkers(const CWorkers&) = delete;
  CWorkers& operator=(const CWorkers&) = delete;

  // Starts a worker; false when the system has no thread for it (too many
  // threads, too little memory for a stack).
  template <typename... Arguments>
  bool TryStart(Arguments&&... arguments) {
    try {
      test_seams::BeforeThreadStart(static_cast<unsigned>(Threads_.size()));
      Threads_.emplace_back(std::forward<Arguments>(arguments)...);
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  std::size_t Started() const noexcept { return Threads_.size(); }

 private:
  CChunks& Chunks_;
  std::vector<std::thread> Threads_;
};

}  // namespace

void WriteChunksInOrder(std::size_t count, unsigned workers, const std::function<void(std::size_t, std::string&)>& make,
                        CByteSink& sink, const std::function<void(std::size_t)>& written) {
  CChunks chunks;
  chunks.Made.resize(2 * std::size_t{workers});
  CWorkers threads(chunks);
  for (unsigned i = 0; i < workers; ++i) {
    if (!threads.TryStart(Work, std::ref(chunks), count, std::cref(make))) break;
  }
  if (threads.Started() == 0) {
    // No thread could start: the calling thread makes every chunk itself.
    for (std::size_t chunk = 0; chunk < count; ++chunk) {
      std::string out;
      make(chunk, out);
      sink.Write(out.data(), out.size());
      written(chunk);
    }
    return;
  }
  for (std::size_t chunk = 0; chunk < count; ++chunk) {
    std::string out;
    {
      std::unique_lock<std::mutex> lock(chunks.Mutex);
      std::optional<std::string>& made = chunks.Made[chunk % chunks.Made.size()];
      chunks.Changed.wait(lock, [&] { return chunks.Failure || made.has_value(); });
      if (chunks.Failure) std::rethrow_exception(chunks.Failure);
      out = std::move(*made);
      made.reset();
      chunks.Written = chunk + 1;
    }
    chunks.Changed.notify_all();
    sink.Write(out.data(), out.size());
    written(chunk);
  }
}
