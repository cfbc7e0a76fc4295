#include "tools/wma_run/output/table_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/base/test_seams.h"
#include "tools/wma_run/output/ordered_chunks.h"
#include "tools/wma_run/system/processors.h"

namespace {

// Dates up to this long are copied into a row's room with its numbers.
constexpr std::size_t ShortDate = 32;

// A block of output that goes to the sink whenever it fills.
class CBlockWriter {
 public:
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

  void Flush() {
    if (Used_ > 0) Sink_.Write(Block_.data(), Used_);
    Used_ = 0;
  }

 private:
  CByteSink& Sink_;
  std::vector<char> Block_;
  std::size_t Used_ = 0;
};

bool NeedsQuotes(std::string_view text) {
  for (char ch : text) {
    if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
  }
  return false;
}

// A field of the output table, quoted when it holds a separator or quote.
void PutField(CBlockWriter& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out.Put(text);
    return;
  }
  out.Put('"');
  for (char ch : text) {
    if (ch == '"') out.Put('"');
    out.Put(ch);
  }
  out.Put('"');
}

// The rows of a table, formatted a range at a time.
class CTableRows {
 public:
  CTableRows(const CDateTexts& dates, const CHostData& host, bool barFields)
      : Dates_(dates),
        Bars_(host.Bars()),
        Plots_(host.Plots()),
        BarFields_(barFields),
        NumbersRoom_((MaxNumberText + 1) * (Plots_.size() + (barFields ? 6 : 2)) + 1) {}

  std::size_t Count() const { return Bars_.size(); }
  // The room a block needs for the numbers of one row and a short date.
  std::size_t RowRoom() const { return NumbersRoom_ + ShortDate; }

  void PutHeader(CBlockWriter& out) const {
    out.Put(BarFields_ ? "bar,date,open,high,low,close,volume" : "bar,date,close");
    for (const CHostPlot& line : Plots_) {
      out.Put(',');
      PutField(out, line.Name);
    }
    out.Put('\n');
  }

  void PutRows(std::size_t begin, std::size_t end, CBlockWriter& out) const {
    for (std::size_t bar = begin; bar < end; ++bar) {
      const std::string_view date = Dates_[bar];
      // Fast path for the common date, short and needing no quotes: the
      // whole row in one piece of room.
      const bool plain = date.size() <= ShortDate && !NeedsQuotes(date);
      char* at = out.Room(RowRoom());
      at = std::to_chars(at, at + MaxNumberText, bar).ptr;
      *at++ = ',';
      if (plain) {
        std::memcpy(at, date.data(), date.size());
        at += date.size();
      } else {
        out.Commit(at);
        PutField(out, date);
        at = out.Room(NumbersRoom_);
      }
      const CBar& fields = Bars_[bar];
      if (BarFields_) {
        for (const double value : {fields.Open, fields.High, fields.Low}) {
          *at++ = ',';
          at = WriteNumber(at, value);
        }
      }
      *at++ = ',';
      at = WriteNumber(at, fields.Close);
      if (BarFields_) {
        *at++ = ',';
        at = WriteNumber(at, fields.Volume);
      }
      for (const CHostPlot& line : Plots_) {
        *at++ = ',';
        if (line.Has(static_cast<std::int32_t>(bar))) at = WriteNumber(at, line.Values[bar]);
      }
      *at++ = '\n';
      out.Commit(at);
    }
  }

 private:
  const CDateTexts& Dates_;
  const std::vector<CBar>& Bars_;
  const std::vector<CHostPlot>& Plots_;
  const bool BarFields_;
  const std::size_t NumbersRoom_;  // the numbers of a row, with their separators
};

// Rows a formatting thread takes at a time.
constexpr std::size_t ChunkRows = std::size_t{1} << 13;
// The block a formatting thread formats a chunk's rows into.
constexpr std::size_t ChunkBlockSize = std::size_t{1} << 16;

}  // namespace

unsigned DefaultWriteThreads() noexcept {
  return std::max(1u, std::min(MostDefaultThreads, UsableCpus()));
}

void WriteTable(const CDateTexts& dates, const CHostData& host, CByteSink& sink, const CWriteOptions& options) {
  const CTableRows rows(dates, host, options.BarFields);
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
    return;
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
}
