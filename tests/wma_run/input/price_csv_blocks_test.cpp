// Reading a block at a time: whatever the block size, and however little
// the source hands over at a time, the reader gives the bars, dates and
// errors it gives when the whole text is in one block. Small blocks put a
// boundary inside every field, quote, line end and order mark. And the
// plain-row fast path gives what the general reader gives alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/reference_wma.h"
#include "tools/wma_run/input/price_csv.h"

namespace {

// Hands over at most one byte a call.
class CTrickleSource : public CByteSource {
 public:
  explicit CTrickleSource(std::string_view text) : Text_(text) {}
  std::string Name() const override { return "t.csv"; }
  std::size_t Read(char* buffer, std::size_t size) override {
    if (At_ == Text_.size() || size == 0) return 0;
    *buffer = Text_[At_++];
    return 1;
  }

 private:
  std::string_view Text_;
  std::size_t At_ = 0;
};

// What a read gives, in a form two reads can be compared by.
std::string Outcome(const std::function<CPriceTable()>& read) {
  try {
    const CPriceTable table = read();
    std::string out = table.HasDates ? "dates\n" : "no dates\n";
    for (std::size_t bar = 0; bar < table.Bars.size(); ++bar) {
      const CBar& b = table.Bars[bar];
      out += std::to_string(b.Date) + " " + std::string(table.Dates[bar]) + " |";
      for (double value : {b.Open, b.High, b.Low, b.Close, b.Volume}) {
        out += " " + std::to_string(reference::Bits(value));
      }
      out += "\n";
    }
    return out;
  } catch (const CInputError& error) {
    return std::string("error: ") + error.what();
  }
}

const char* const Texts[] = {
    "Date,Open,High,Low,Close,Volume\n1985-01-02,3.18,3.18,3.08,3.08,1870906\n1985-01-03,3.09,3.15,3.09,3.11,3099506\n",
    ("\xEF\xBB\xBF"
     "Date,Close\r\n2001-01-01,4\r\n2001-01-02,5\r\n"),
    "\xEF\xBB",
    "\xEF\xBB\xBF",
    "\xEF\xBB\xBF \r\n",
    "\"Date\",\"Close\"\n\"Jan 2, 1985\",\"3.5\"\n\"say \"\"hi\"\"\",4\n\"x\"y,+5\n",
    "Date,Close\n\"a\nb\r\nc\",1\r\n\"\",2\n",
    "\n\nClose\n\n1\n   \n2\n\n",
    "Close\n1\n2",
    "Close\n1\r",
    "Close\n1\rx\n",
    "Close\r",
    "Close , Open\n 7 , 1\n+8,2\n",
    "Close\nnan\ninf\n-inf\n-0\n1e-320\n",
    "",
    " \r\n\n\t\n",
    " \r ",
    "\"\"\n",
    "1.5,2\n3,4\n",
    "Date,Open\nx,1\n",
    "Close,close\n1,2\n",
    "\nDate,Close\n",
    "Date,Close\nd,1\nd,abc\n",
    "Date,Open,Close\nd,1\n",
    "Date,Close\nd,1,2\n",
    "Date,Close\n\"d,1\n",
    "Date,Close\n\"a\nb\",1\nc,x\n",
    "Date,Close\n\"Jan 2\"\",1\n",
    "Date,Open,Close\n\"a\"\"b\",1\n",
    // Rows the fast path must hand over to the general reader.
    "Date,Close\nd,+1\nd, 2\nd,3 \nd,1e999\n",
    "Date,Close\nd,0x10\n",
    "Date,Close\nd,-nan\nd,infinity\nd,1e-400\n",
    "Date,Close\na\"b,1\nc\r,2\n",
    "Date,Close\nd,1\r\r\n",
    "Close,Date\n1,d\r",
    "Date,Close,Open\nd,1,\n",
    "Date,Time,Close\n2024-01-02, 09:30 ,1\n2024-01-02,0930,\"2\"\n",
};

const std::size_t BlockSizes[] = {4, 5, 6, 7, 11, 16, 64};
// A block boundary inside most rows, and none.
const std::size_t FastPathBlockSizes[] = {5, std::size_t{1} << 20};

std::string Read(const char* text, std::size_t block, bool fastPath) {
  CTextSource input(text, "t.csv");
  CReadOptions options;
  options.BlockSize = block;
  options.PlainRowFastPath = fastPath;
  return Outcome([&] { return ReadPriceCsv(input, options); });
}

TEST(PriceCsvBlocks, EveryBlockSizeReadsAsOneBlock) {
  for (const char* text : Texts) {
    SCOPED_TRACE(text);
    const std::string whole = Outcome([&] { return ReadPriceCsv(text, "t.csv"); });
    for (std::size_t block : BlockSizes) {
      EXPECT_EQ(Read(text, block, true), whole) << "block " << block;
    }
    CTrickleSource trickle(text);
    CReadOptions options;
    options.BlockSize = 8;
    EXPECT_EQ(Outcome([&] { return ReadPriceCsv(trickle, options); }), whole) << "a byte a read";
  }
}

TEST(PriceCsvBlocks, TheFastPathReadsAsTheGeneralReader) {
  for (const char* text : Texts) {
    SCOPED_TRACE(text);
    for (std::size_t block : FastPathBlockSizes) {
      EXPECT_EQ(Read(text, block, true), Read(text, block, false)) << "block " << block;
    }
  }
}

TEST(PriceCsvBlocks, RecordsLongerThanTheBlock) {
  const std::string date(1000, 'd');
  const std::string text = "Date,Close\n" + date + ",1\n\"" + date + "\n" + date + "\",2\n";
  CTextSource input(text, "t.csv");
  CReadOptions options;
  options.BlockSize = 16;
  const CPriceTable table = ReadPriceCsv(input, options);
  ASSERT_EQ(table.Bars.size(), 2u);
  EXPECT_EQ(table.Dates[0], date);
  EXPECT_EQ(table.Dates[1], date + "\n" + date);
  EXPECT_EQ(table.Bars[1].Close, 2.0);
}

}  // namespace
