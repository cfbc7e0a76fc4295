#include "tools/wma_run/output/table_writer.h"

#include <algorithm>

#include "tools/wma_run/base/test_seams.h"
#include "tools/wma_run/output/block_writer.h"
#include "tools/wma_run/output/ordered_chunks.h"
#include "tools/wma_run/system/processors.h"

namespace {

// Rows a formatting thread takes at a time.
constexpr std::size_t ChunkRows = std::size_t{1} << 13;
// The block a formatting thread formats a chunk's rows into.
constexpr std::size_t ChunkBlockSize = std::size_t{1} << 16;

}  // namespace

unsigned DefaultWriteThreads() noexcept {
  return std::max(1u, std::min(MostDefaultThreads, UsableCpus()));
}

bool WriteTable(const CDateTexts& dates, const CHostData& host, CByteSink& sink, const CWriteOptions& options) {
  const CTableRows rows(dates, host, options.Format, options.BarFields);
  const std::size_t blockSize = std::max(options.BlockSize, rows.RowRoom());
  CProgress* const progress = options.Progress;
  if (options.Threads <= 1 || rows.Count() == 0) {
    test_seams::BeforeChunkAllocation(test_seams::CallingThread, 0);
    CBlockWriter out(sink, blockSize);
    rows.PutHeader(out);
    for (std::size_t begin = 0; begin < rows.Count(); begin += ProgressEvery) {
      if (progress != nullptr) progress->Report("writing", begin, begin, rows.Count());
      rows.PutRows(begin, std::min(rows.Count(), begin + ProgressEvery), out);
    }
    out.Flush();
    return rows.ReplacedBytes();
  }
  // A chunk's rows gather in its text: the block they are formatted in on
  // the way there needs only room for a few rows, and each thread holds one.
  const std::size_t chunkBlockSize = std::max(ChunkBlockSize, rows.RowRoom());
  // The header goes out with the first chunk: nothing reaches the sink
  // before the threads that format the rows have started, or failed to.
  const auto make = [&](std::size_t chunk, std::string& text) {
    // The rows go after what text holds (nothing), in the room it has kept
    // from the chunks it held before.
    CStringSink chunkSink;
    chunkSink.Text.swap(text);
    CBlockWriter chunkOut(chunkSink, chunkBlockSize);
    if (chunk == 0) rows.PutHeader(chunkOut);
    rows.PutRows(chunk * ChunkRows, std::min(rows.Count(), (chunk + 1) * ChunkRows), chunkOut);
    chunkOut.Flush();
    text.swap(chunkSink.Text);
  };
  const auto written = [&](std::size_t chunk) {
    const std::size_t bars = std::min(rows.Count(), (chunk + 1) * ChunkRows);
    if (progress != nullptr) progress->Report("writing", bars, bars, rows.Count());
  };
  WriteChunksInOrder((rows.Count() + ChunkRows - 1) / ChunkRows, options.Threads, make, sink, written);
  return rows.ReplacedBytes();
}
