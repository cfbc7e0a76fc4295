#include "tools/wma_run/table_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tools/wma_run/number_text.h"

namespace {

constexpr std::size_t ProgressEvery = 1 << 16;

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

}  // namespace

void WriteTable(const CDateTexts& dates, const CHostData& host, CByteSink& sink, CProgress* progress,
                std::size_t blockSize) {
  const std::vector<CHostPlot>& plots = host.Plots();
  const std::vector<CBar>& bars = host.Bars();
  // A row's numbers: the bar, the close and each line, with their separators.
  const std::size_t numbersRoom = (MaxNumberText + 1) * (plots.size() + 2) + 1;
  CBlockWriter out(sink, std::max(blockSize, numbersRoom));
  out.Put("bar,date,close");
  for (const CHostPlot& line : plots) {
    out.Put(',');
    PutField(out, line.Name);
  }
  out.Put('\n');
  for (std::size_t bar = 0; bar < bars.size(); ++bar) {
    if (bar % ProgressEvery == 0 && progress != nullptr) progress->Report("writing", bar, bar, bars.size());
    char* at = out.Room(numbersRoom);
    at = std::to_chars(at, at + MaxNumberText, bar).ptr;
    *at++ = ',';
    out.Commit(at);
    PutField(out, dates[bar]);
    at = out.Room(numbersRoom);
    *at++ = ',';
    at = WriteNumber(at, bars[bar].Close);
    for (const CHostPlot& line : plots) {
      *at++ = ',';
      if (line.Has(static_cast<std::int32_t>(bar))) at = WriteNumber(at, line.Values[bar]);
    }
    *at++ = '\n';
    out.Commit(at);
  }
  out.Flush();
}

std::string FormatTable(const CPriceTable& table, const CHostData& host) {
  CStringSink sink;
  WriteTable(table.Dates, host, sink);
  return sink.Text;
}
