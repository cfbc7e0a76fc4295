// A block of output that goes to a sink whenever it fills, so that text of
// any length is written in pieces of one size. Belongs to one thread.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_BLOCK_WRITER_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_BLOCK_WRITER_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "tools/wma_run/output/byte_sink.h"

class CBlockWriter {
 public:
  // sink must outlive the writer. Throws std::bad_alloc when the block
  // cannot be had.
  CBlockWriter(CByteSink& sink, std::size_t size) : Sink_(sink), Block_(size) {}

  // Room for size bytes at the returned pointer; Commit the end of what was
  // written there. REQUIRES: size is at most the block's size.
  char* Room(std::size_t size) {
    if (Block_.size() - Used_ < size) Flush();
    return Block_.data() + Used_;
  }
  void Commit(const char* end) { Used_ = static_cast<std::size_t>(end - Block_.data()); }

  void Put(char ch) {
    if (Used_ == Block_.size()) Flush();
    Block_[Used_++] = ch;
  }
  void Put(std::string_view text) {
    while (!text.empty()) {
      if (Used_ == Block_.size()) Flush();
      const std::size_t count = std::min(text.size(), Block_.size() - Used_);
      std::memcpy(Block_.data() + Used_, text.data(), count);
      Used_ += count;
      text.remove_prefix(count);
    }
  }

  // Hands what the block holds to the sink. Throws what the sink throws.
  void Flush() {
    if (Used_ > 0) Sink_.Write(Block_.data(), Used_);
    Used_ = 0;
  }

 private:
  CByteSink& Sink_;
  std::vector<char> Block_;
  std::size_t Used_ = 0;
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_BLOCK_WRITER_H_
