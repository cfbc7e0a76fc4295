// Chunks made on several threads reach the sink in order, on fewer threads
// when not all can start, and a failure on either side stops the writing
// with that failure.

#include "tools/wma_run/output/ordered_chunks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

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

// Sets the test seam's WMA_TEST_THREADS_THAT_START while it lives
// (tests/wma_run/test_seams.cpp).
class CThreadsThatStart {
 public:
  explicit CThreadsThatStart(unsigned count) { Set(std::to_string(count).c_str()); }
  ~CThreadsThatStart() { Set(""); }

 private:
  static void Set(const char* value) {
#if defined(_WIN32)
    _putenv_s("WMA_TEST_THREADS_THAT_START", value);
#else
    if (*value == '\0') {
      unsetenv("WMA_TEST_THREADS_THAT_START");
    } else {
      setenv("WMA_TEST_THREADS_THAT_START", value, 1);
    }
#endif
  }
};

TEST(OrderedChunks, FewerThreadsThanAskedForMakeTheSameChunks) {
  for (unsigned started : {0u, 1u, 3u}) {
    const CThreadsThatStart limit(started);
    CStringSink sink;
    std::size_t writtenSoFar = 0;
    WriteChunksInOrder(100, 4, MakeChunk, sink, [&](std::size_t chunk) { EXPECT_EQ(chunk, writtenSoFar++); });
    EXPECT_EQ(sink.Text, InOrder(100)) << started << " of 4 threads started";
    EXPECT_EQ(writtenSoFar, 100u);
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
