// Chunks made on several threads reach the sink in order, on fewer threads
// when not all can start or some run out of memory, down to the calling
// thread alone; a failure on either side, or the calling thread out of
// memory, stops the writing with that failure.

#include "tools/wma_run/output/ordered_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/scoped_environment.h"

namespace {

// Chunk i is "<i>;", made more slowly for some numbers than for others.
void MakeChunk(std::size_t chunk, std::string& out) {
  if (chunk % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  out += std::to_string(chunk) + ";";
}

std::string InOrder(std::size_t count) {
  std::string expected;
  for (std::size_t chunk = 0; chunk < count; ++chunk) MakeChunk(chunk, expected);
  return expected;
}

TEST(OrderedChunks, ReachTheSinkInOrder) {
  for (unsigned workers : {1u, 2u, 5u}) {
    for (std::size_t count : {0u, 1u, 3u, 100u}) {
      CStringSink sink;
      std::size_t writtenSoFar = 0;
      WriteChunksInOrder(count, workers, MakeChunk, sink, [&](std::size_t chunk) {
        EXPECT_EQ(chunk, writtenSoFar);
        ++writtenSoFar;
      });
      EXPECT_EQ(sink.Text, InOrder(count)) << workers << " workers, " << count << " chunks";
      EXPECT_EQ(writtenSoFar, count);
    }
  }
}

TEST(OrderedChunks, FewerThreadsThanAskedForMakeTheSameChunks) {
  for (unsigned started : {0u, 1u, 3u}) {
    const CScopedEnvironment limit("WMA_TEST_THREADS_THAT_START", std::to_string(started));
    CStringSink sink;
    std::size_t writtenSoFar = 0;
    WriteChunksInOrder(100, 4, MakeChunk, sink, [&](std::size_t chunk) { EXPECT_EQ(chunk, writtenSoFar++); });
    EXPECT_EQ(sink.Text, InOrder(100)) << started << " of 4 threads started";
    EXPECT_EQ(writtenSoFar, 100u);
  }
}

// Which threads made the chunks of a run.
class CMakers {
 public:
  // MakeChunk, counted by the thread it runs on.
  std::function<void(std::size_t, std::string&)> Make() {
    return [this](std::size_t chunk, std::string& out) {
      MakeChunk(chunk, out);
      const std::lock_guard<std::mutex> lock(Mutex_);
      if (std::this_thread::get_id() == Caller_) {
        ++OnCaller;
      } else {
        Others.insert(std::this_thread::get_id());
        ++OffCaller;
      }
    };
  }

  std::size_t OnCaller = 0;
  std::size_t OffCaller = 0;
  std::set<std::thread::id> Others;

 private:
  const std::thread::id Caller_ = std::this_thread::get_id();
  std::mutex Mutex_;
};

TEST(OrderedChunks, WorkersOutOfMemoryHandTheirChunksBack) {
  constexpr std::size_t Count = 100;
  struct Case {
    const char* failing;  // WMA_TEST_OUT_OF_MEMORY
    const char* started;  // WMA_TEST_THREADS_THAT_START, "" for every one
    unsigned workers;
    std::size_t mostOthers;     // threads beside the calling one that make chunks
    std::size_t mostOffCaller;  // chunks they make
    std::size_t mostOnCaller;   // chunks the calling thread makes
  };
  for (const Case& c : {
           Case{"", "", 4, 4, Count, 0},                                        // the calling thread only writes
           Case{"calling", "", 4, 4, Count, 0}, Case{"0", "", 4, 3, Count, 0},  // the first worker
           Case{"2", "", 4, 3, Count, 0},                                       // a middle one
           Case{"0,1,2", "", 4, 1, Count, 0}, Case{"1@3", "", 4, 4, Count, 0},  // a middle one, after three chunks
           Case{"workers", "", 4, 0, 0, Count},      // every worker: the calling thread alone
           Case{"workers@1", "", 4, 4, 4, Count},    // every worker, after a chunk each
           Case{"workers@10", "", 3, 3, 30, Count},  //
           Case{"0", "", 1, 0, 0, Count},            // the only worker
           Case{"1", "2", 4, 1, Count, 0},           // one of the two that started
           Case{"0", "0", 4, 0, 0, Count},           // none started
       }) {
    SCOPED_TRACE(std::string("failing '") + c.failing + "', started '" + c.started + "', " + std::to_string(c.workers) +
                 " workers");
    const CScopedEnvironment failing("WMA_TEST_OUT_OF_MEMORY", c.failing);
    const CScopedEnvironment started("WMA_TEST_THREADS_THAT_START", c.started);
    CMakers makers;
    CStringSink sink;
    std::size_t writtenSoFar = 0;
    WriteChunksInOrder(Count, c.workers, makers.Make(), sink,
                       [&](std::size_t chunk) { EXPECT_EQ(chunk, writtenSoFar++); });
    EXPECT_EQ(sink.Text, InOrder(Count));
    EXPECT_EQ(writtenSoFar, Count);
    EXPECT_EQ(makers.OnCaller + makers.OffCaller, Count);
    EXPECT_LE(makers.Others.size(), c.mostOthers);
    EXPECT_LE(makers.OffCaller, c.mostOffCaller);
    EXPECT_LE(makers.OnCaller, c.mostOnCaller);
  }
}

TEST(OrderedChunks, AMakeOutOfMemoryOnAWorkerIsMadeAgainElsewhere) {
  // Every worker that reaches a chunk ending in 3 cannot have its memory;
  // the calling thread can.
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> refused{0};
  const auto make = [&](std::size_t chunk, std::string& out) {
    if (chunk % 10 == 3 && std::this_thread::get_id() != caller) {
      ++refused;
      throw std::bad_alloc();
    }
    MakeChunk(chunk, out);
  };
  for (unsigned workers : {1u, 3u, 8u}) {
    refused = 0;
    CStringSink sink;
    WriteChunksInOrder(100, workers, make, sink, [](std::size_t) {});
    EXPECT_EQ(sink.Text, InOrder(100)) << workers << " workers";
    EXPECT_GE(refused, 1) << workers << " workers";
    EXPECT_LE(refused, static_cast<int>(workers)) << "a worker went on after its memory ran out";
  }
}

TEST(OrderedChunks, TheCallingThreadOutOfMemoryStopsTheWriting) {
  struct Case {
    const char* failing;
    unsigned workers;
  };
  for (const Case& c : {Case{"workers,calling", 4}, Case{"workers@2,calling@3", 4}, Case{"0,calling@5", 1}}) {
    const CScopedEnvironment failing("WMA_TEST_OUT_OF_MEMORY", c.failing);
    CStringSink sink;
    std::size_t writtenSoFar = 0;
    EXPECT_THROW(WriteChunksInOrder(100, c.workers, MakeChunk, sink, [&](std::size_t) { ++writtenSoFar; }),
                 std::bad_alloc)
        << c.failing;
    EXPECT_LT(writtenSoFar, 100u) << c.failing;
    EXPECT_EQ(sink.Text, InOrder(writtenSoFar)) << c.failing;
  }
}

TEST(OrderedChunks, AtMostTwiceAsManyChunksAsWorkersAreHeld) {
  // A slow sink lets the workers run ahead as far as they may.
  class CSlowSink : public CByteSink {
   public:
    void Write(const char* data, std::size_t size) override {
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      Text.append(data, size);
    }
    std::string Text;
  };
  for (unsigned workers : {1u, 3u, 6u}) {
    std::atomic<std::size_t> made{0};
    std::atomic<std::size_t> written{0};
    std::atomic<std::size_t> mostHeld{0};
    const auto make = [&](std::size_t chunk, std::string& out) {
      MakeChunk(chunk, out);
      const std::size_t held = ++made - written;
      std::size_t most = mostHeld;
      while (held > most && !mostHeld.compare_exchange_weak(most, held)) {
      }
    };
    CSlowSink sink;
    WriteChunksInOrder(200, workers, make, sink, [&](std::size_t) { ++written; });
    EXPECT_EQ(sink.Text, InOrder(200));
    // The chunk the writing thread holds beside them is not yet counted
    // as written.
    EXPECT_LE(mostHeld, 2 * workers + 1) << workers << " workers";
  }
}

TEST(OrderedChunks, AFailureStopsTheWriting) {
  const auto failingMake = [](std::size_t chunk, std::string& out) {
    if (chunk == 40) throw std::runtime_error("chunk 40");
    MakeChunk(chunk, out);
  };
  CStringSink sink;
  EXPECT_THROW(WriteChunksInOrder(100, 3, failingMake, sink, [](std::size_t) {}), std::runtime_error);
  // Some of the chunks before the failed one, in order, and nothing after.
  EXPECT_EQ(InOrder(40).rfind(sink.Text, 0), 0u) << sink.Text;

  class CFullSink : public CByteSink {
   public:
    void Write(const char*, std::size_t) override {
      if (++Writes == 5) throw std::runtime_error("full");
    }
    int Writes = 0;
  } full;
  EXPECT_THROW(WriteChunksInOrder(100, 3, MakeChunk, full, [](std::size_t) {}), std::runtime_error);
  EXPECT_EQ(full.Writes, 5);
}

}  // namespace
