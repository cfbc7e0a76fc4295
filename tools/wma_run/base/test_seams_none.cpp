// The seams of the runner that ships: none of them does anything.
#include "tools/wma_run/base/test_seams.h"

namespace test_seams {

void BeforeThreadStart(unsigned) {}

void BeforeChunkAllocation(unsigned, std::size_t) {}

void BeforeRangeRead(unsigned, std::size_t) {}

void BeforePipeBlock(std::size_t) {}

void TemporaryFileInPlace(const std::string&) {}

void BetweenRenames() {}

std::chrono::milliseconds ProgressDelay(std::chrono::milliseconds delay) { return delay; }

bool PlainRowFastPath(bool on) { return on; }

std::size_t ReadBlockSize(std::size_t size) { return size; }

std::uint64_t ReadRangeBytes(std::uint64_t bytes) { return bytes; }

}  // namespace test_seams
