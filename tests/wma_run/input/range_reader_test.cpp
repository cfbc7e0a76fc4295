// Reading a text in ranges on several threads: however the text is cut,
// the bars, dates and errors are those of one pass. Every case is cut at
// every byte (ranges of 1 byte up to the whole text), so that a cut falls
// inside every quoted line end, on every doubled quote, between every CR
// and LF, on every blank line, right after the header, and on the row of
// every fault. Each case also states, from its text, the closes and dates
// it holds or the place of its first fault, so that a fault the ranges and
// the one pass share is caught too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/reference_wma.h"
#include "tests/support/scoped_environment.h"
#include "tools/wma_run/input/price_csv.h"

namespace {

struct CCase {
  const char* Name;
  std::string Text;
  // "closes DATE=CLOSE ..." (DATE empty without a Date column), or
  // "error PREFIX" with the start of the message.
  std::string Expected;
};

const std::vector<CCase>& Cases() {
  static const std::vector<CCase> cases = {
      {"quoted line ends across cuts", "Date,Close\n\"a\nb\",1\n\"c\r\nd\",2\ne,3\n", "closes a\nb=1 c\r\nd=2 e=3"},
      {"a doubled quote before a line end", "Date,Close\n\"x\"\"\ny\",1\nz,2\n", "closes x\"\ny=1 z=2"},
      {"a line end in quotes that looks like a row", "Date,Close\n\"q\n5,6\n\",1\n", "closes q\n5,6\n=1"},
      {"quotes inside unquoted fields", "Date,Close\na\"b,1\nc\",2\nd,3\n", "closes a\"b=1 c\"=2 d=3"},
      {"CRLF everywhere", "Close\r\n1\r\n2\r\n3\r\n", "closes =1 =2 =3"},
      {"a CR at the very end", "Close\n1\n2\r", "closes =1 =2"},
      {"no line end at the end", "Close\n1\n22", "closes =1 =22"},
      {"a lone CR inside a date", "Date,Close\na\rb,1\nc,2\n", "closes a\rb=1 c=2"},
      {"blank lines", "Close\n\n1\n\n\n2\n  \n\t\r\n3\n\n", "closes =1 =2 =3"},
      {"an order mark before the header",
       "\xEF\xBB\xBF"
       "Close\n1\n2\n",
       "closes =1 =2"},
      {"order-mark bytes at a row's start are the row's",
       "Date,Close\n\xEF\xBB\xBF"
       "d,1\n\xEF\xBB\xBF"
       "e,2\n",
       "closes \xEF\xBB\xBF"
       "d=1 \xEF\xBB\xBF"
       "e=2"},
      {"one-row ranges", "Date,Close\n2001-01-01,1\n2001-01-02,2\n2001-01-03,3\n",
       "closes 2001-01-01=1 2001-01-02=2 2001-01-03=3"},
      {"a date and a time joined", "Date,Time,Close\nd,10:00,1\n,11:00,2\ne,,3\n", "closes d 10:00=1 11:00=2 e=3"},
      {"the earlier of two bad rows", "Close\n1\nx\ny\n", "error t.csv:3:1: Close is not a number: \"x\""},
      {"a bad row after a bad-looking quote", "Close\n\"1\n\"\n", "error t.csv:2:1: Close is not a number"},
      {"a bad field after a quoted line end", "Date,Close\n\"a\nb\",1\n\"c\nd\",z\n",
       "error t.csv:5:4: Close is not a number: \"z\""},
      {"too few fields, where the row ends", "Date,Close\nd,1\nd\n",
       "error t.csv:3:2: the row has 1 field, the header 2"},
      {"too many fields, at the first extra", "Date,Close\nd,1,\n",
       "error t.csv:2:5: the row has 3 fields, the header 2"},
      {"a quote left open", "Close\n1\n\"2\n", "error t.csv:3:1: quoted field is not closed"},
      {"a header but no bars", "Close\n\n \n", "error t.csv:1:1: the file has a header but no bars"},
      {"a fault on the last line", "Close\n1\n2\n\n3e\n", "error t.csv:5:1: Close is not a number: \"3e\""},
  };
  return cases;
}

// The bytes of a text as a pipe gives them: in order only, each read
// returning a short count of random size (at least 1 before the end), and
// a read error where failAt says (never when it is npos).
class CFakePipe : public CByteSource {
 public:
  CFakePipe(const std::string& text, unsigned seed, std::size_t failAt = std::string::npos)
      : Text_(text), Random_(seed), FailAt_(failAt) {}
  std::string Name() const override { return "t.csv"; }
  std::size_t Read(char* buffer, std::size_t size) override {
    if (At_ == FailAt_) throw CInputError("t.csv: cannot read: the pipe broke");
    const std::size_t left = std::min(Text_.size(), FailAt_) - At_;
    const std::size_t count = std::min({size, left, std::uniform_int_distribution<std::size_t>(1, 7)(Random_)});
    std::memcpy(buffer, Text_.data() + At_, count);
    At_ += count;
    return count;
  }

 private:
  const std::string& Text_;
  std::mt19937 Random_;
  std::size_t FailAt_;
  std::size_t At_ = 0;
};

// Reads text as options say; every bar from the pieces too when not joined.
CPriceTable Read(const std::string& text, const CReadOptions& options) {
  CTextSource source(text, "t.csv");
  return ReadPriceCsv(source, options);
}

std::vector<CBar> BarsOf(CPriceTable& table) {
  std::vector<CBar> bars = table.Bars;
  for (const std::vector<CBar>& piece : table.BarPieces) bars.insert(bars.end(), piece.begin(), piece.end());
  return bars;
}

// What a read of source gives: every field of every bar, bit for bit, with
// its date text, or the error.
std::string OutcomeOf(CByteSource& source, const CReadOptions& options) {
  try {
    CPriceTable table = ReadPriceCsv(source, options);
    const std::vector<CBar> bars = BarsOf(table);
    std::string out = std::to_string(bars.size()) + " bars, " + std::to_string(table.Dates.size()) + " dates\n";
    for (std::size_t bar = 0; bar < bars.size() && bar < table.Dates.size(); ++bar) {
      const CBar& b = bars[bar];
      out += std::to_string(b.Date) + " " + std::to_string(b.Time) + " " + std::string(table.Dates[bar]) + " |";
      for (double value : {b.Open, b.High, b.Low, b.Close, b.Volume})
        out += " " + std::to_string(reference::Bits(value));
      out += "\n";
    }
    return out;
  } catch (const CInputError& error) {
    return std::string("error ") + error.what();
  }
}

std::string Outcome(const std::string& text, const CReadOptions& options) {
  CTextSource source(text, "t.csv");
  return OutcomeOf(source, options);
}

// The same through a pipe, the same for every pipe seed.
std::string PipeOutcome(const std::string& text, const CReadOptions& options, unsigned seed,
                        std::size_t failAt = std::string::npos) {
  CFakePipe pipe(text, seed, failAt);
  return OutcomeOf(pipe, options);
}

// The closes and dates stated the way CCase::Expected states them.
std::string Stated(const std::string& text) {
  try {
    CReadOptions options;
    options.Threads = 3;
    options.RangeBytes = 2;
    CPriceTable table = Read(text, options);
    const std::vector<CBar> bars = BarsOf(table);
    std::string out = "closes";
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
      char close[32];
      std::snprintf(close, sizeof close, "%g", bars[bar].Close);
      out += " " + std::string(table.Dates[bar]) + "=" + close;
    }
    return out;
  } catch (const CInputError& error) {
    return std::string("error ") + error.what();
  }
}

TEST(RangeReaderTest, EachCaseHoldsWhatItsTextStates) {
  for (const CCase& c : Cases()) {
    const std::string stated = Stated(c.Text);
    EXPECT_EQ(stated.substr(0, c.Expected.size()), c.Expected) << c.Name;
  }
}

// The reading modes the ranges are tried in, against one pass.
struct CMode {
  const char* Name;
  unsigned Threads;
  std::size_t BlockSize;
  bool FastPath;
  bool JoinBars;
};

const CMode Modes[] = {
    {"2 threads", 2, 1 << 20, true, true},
    {"8 threads, pieces", 8, 1 << 20, true, false},
    {"3 threads, general reader, 5-byte blocks", 3, 5, false, true},
};

// The one-pass reading a mode's ranges are held to.
CReadOptions OnePass(const CMode& mode) {
  CReadOptions one;
  one.BlockSize = mode.BlockSize;
  one.PlainRowFastPath = mode.FastPath;
  one.JoinBars = mode.JoinBars;
  return one;
}

TEST(RangeReaderTest, EveryCutGivesWhatOnePassGives) {
  for (const CCase& c : Cases()) {
    for (const CMode& mode : Modes) {
      const CReadOptions one = OnePass(mode);
      const std::string expected = Outcome(c.Text, one);
      for (std::size_t range = 1; range <= c.Text.size(); ++range) {
        CReadOptions ranges = one;
        ranges.Threads = mode.Threads;
        ranges.RangeBytes = range;
        EXPECT_EQ(Outcome(c.Text, ranges), expected) << c.Name << ", " << mode.Name << ", ranges of " << range;
      }
    }
  }
}

// A pipe is read ahead in blocks of the range's size, each a range: every
// block size from 1 byte up to the whole text, the pipe giving its bytes
// in short reads, so that blocks end everywhere a range can.
TEST(RangeReaderTest, EveryBlockOfAPipeGivesWhatOnePassGives) {
  unsigned seed = 1;
  for (const CCase& c : Cases()) {
    for (const CMode& mode : Modes) {
      const CReadOptions one = OnePass(mode);
      const std::string expected = Outcome(c.Text, one);
      EXPECT_EQ(PipeOutcome(c.Text, one, seed++), expected) << c.Name << ", " << mode.Name << ", one thread";
      for (std::size_t block = 1; block <= c.Text.size() + 1; ++block) {
        CReadOptions ranges = one;
        ranges.Threads = mode.Threads;
        ranges.RangeBytes = block;
        EXPECT_EQ(PipeOutcome(c.Text, ranges, seed++), expected)
            << c.Name << ", " << mode.Name << ", blocks of " << block;
      }
    }
  }
}

// A pipe that fails to read: the rows before the fault give their first
// error, if they have one, as one pass does; else the read error shows.
TEST(RangeReaderTest, APipeThatBreaksFailsAsOnePass) {
  const std::string good = "Date,Close\na,1\n\"b\nc\",2\nd,3\n";
  const std::string bad = "Close\n1\nx\n2\n3\n";
  for (const std::string* text : {&good, &bad}) {
    for (std::size_t failAt = 0; failAt <= text->size(); ++failAt) {
      const std::string expected = PipeOutcome(*text, {}, 7, failAt);
      // Stated from the text: a fault after the bad row's line end shows
      // the bad row, one before its end shows the pipe's error.
      const bool afterBadRow = text == &bad && failAt > bad.find("x\n") + 1;
      if (afterBadRow) {
        EXPECT_EQ(expected, "error t.csv:3:1: Close is not a number: \"x\"") << failAt;
      } else {
        EXPECT_EQ(expected, "error t.csv: cannot read: the pipe broke") << failAt;
      }
      for (std::size_t block = 1; block <= 6; ++block) {
        CReadOptions ranges;
        ranges.Threads = 3;
        ranges.RangeBytes = block;
        EXPECT_EQ(PipeOutcome(*text, ranges, static_cast<unsigned>(failAt * 7 + block), failAt), expected)
            << "fails at " << failAt << ", blocks of " << block;
      }
    }
  }
}

// The sample file, cut into ranges of every size up to a few rows long
// and into ranges of about a row, for many rows of every width.
TEST(RangeReaderTest, TheSampleInRangesOfAFewRows) {
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += std::to_string(2000 + i) + "-01-0" + std::to_string(i % 9 + 1) + "," + std::to_string(i * 37 % 1000) +
            (i % 7 == 0 ? ".5\r\n" : "\n");
    if (i % 50 == 0) text += "\n";
  }
  text = "Date,Close\n" + text;
  const std::string expected = Outcome(text, {});
  for (std::size_t range = 1; range <= 70; range += 3) {
    CReadOptions ranges;
    ranges.Threads = 4;
    ranges.RangeBytes = range;
    EXPECT_EQ(Outcome(text, ranges), expected) << "ranges of " << range;
  }
}

// A pipe whose reader runs out of room for its blocks after a few reads
// the rest in one pass from where the ranges checked so far end, and its
// threads give way as a file's do: the bars are the same.
TEST(RangeReaderTest, APipeGivesWayToMemory) {
  const char* const settings[][2] = {
      {"WMA_TEST_PIPE_BLOCKS", "0"},
      {"WMA_TEST_PIPE_BLOCKS", "1"},
      {"WMA_TEST_PIPE_BLOCKS", "4"},
      {"WMA_TEST_PIPE_BLOCKS", "9"},
      {"WMA_TEST_READER_OUT_OF_MEMORY", "workers"},
      {"WMA_TEST_READER_OUT_OF_MEMORY", "0,1@2"},
      {"WMA_TEST_THREADS_THAT_START", "0"},
  };
  unsigned seed = 1;
  for (const CCase& c : Cases()) {
    for (const bool join : {true, false}) {
      CReadOptions one;
      one.JoinBars = join;
      const std::string expected = Outcome(c.Text, one);
      for (const auto& setting : settings) {
        const CScopedEnvironment seam(setting[0], setting[1]);
        for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
          CReadOptions ranges = one;
          ranges.Threads = 4;
          ranges.RangeBytes = block;
          EXPECT_EQ(PipeOutcome(c.Text, ranges, seed++), expected)
              << c.Name << ", " << setting[0] << "=" << setting[1] << ", blocks of " << block;
        }
      }
    }
  }
}

// Threads that cannot start, or run out of memory on a range, leave their
// ranges to the others and to the calling thread: the bars are the same.
TEST(RangeReaderTest, ThreadsGiveWayToMemory) {
  const char* const settings[][2] = {
      {"WMA_TEST_THREADS_THAT_START", "0"},
      {"WMA_TEST_THREADS_THAT_START", "1"},
      {"WMA_TEST_READER_OUT_OF_MEMORY", "workers"},
      {"WMA_TEST_READER_OUT_OF_MEMORY", "0,1@2"},
  };
  for (const CCase& c : Cases()) {
    const std::string expected = Outcome(c.Text, {});
    for (const auto& setting : settings) {
      const CScopedEnvironment seam(setting[0], setting[1]);
      CReadOptions ranges;
      ranges.Threads = 4;
      ranges.RangeBytes = 3;
      EXPECT_EQ(Outcome(c.Text, ranges), expected) << c.Name << ", " << setting[0] << "=" << setting[1];
    }
  }
}

}  // namespace
