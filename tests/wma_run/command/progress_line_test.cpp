// The progress line: drawn only after its delay, redrawn at once for a new
// phase but not for every report of the same one, padded over a longer
// line, cleared to blanks, and cleared when it goes.

#include "tools/wma_run/command/progress_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Everything written to a temporary file so far.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
  return text;
}

// What the line writes when lines are drawn in turn and then cleared: each
// drawn over the one before from the line's start, padded with blanks over
// the widest drawn so far, and a clear is blanks over the widest.
std::string Drawn(const std::vector<std::string>& lines, bool cleared) {
  std::string text;
  std::size_t widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, line.size());
    text += "\r" + line + std::string(widest - line.size(), ' ');
  }
  if (cleared && widest > 0) text += "\r" + std::string(widest, ' ') + "\r";
  return text;
}

TEST(Progress, DrawsInPlaceAndClears) {
  // One pointer for a phase, as the runner hands each phase over.
  const char* const reading = "reading";
  const char* const writing = "writing";
  struct Step {
    const char* phase;  // null: Clear
    std::uint64_t bars, done, total;
  };
  const Step clear = {nullptr, 0, 0, 0};
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    std::vector<Step> steps;  // then the line is destroyed
    std::vector<std::string> lines;
    bool cleared;
  };
  for (const Case& c : {
           Case{"a new phase at once, the same one not too soon, cleared once",
                std::chrono::milliseconds(0),
                {{reading, 1234567, 50, 200}, {reading, 1234568, 60, 200}, {writing, 12, 12, 0}, clear, clear},
                {"wma-run: reading, 1,234,567 bars, 25%", "wma-run: writing, 12 bars"},
                true},
           Case{"nothing before the delay", std::chrono::hours(1), {{reading, 1, 1, 2}}, {}, false},
           Case{"nothing to clear", std::chrono::milliseconds(0), {clear}, {}, false},
           Case{"cleared when the line goes",
                std::chrono::milliseconds(0),
                {{reading, 5, 1, 2}},
                {"wma-run: reading, 5 bars, 50%"},
                true},
           Case{"thousands grouped from 1,000, a longer line over a shorter",
                std::chrono::milliseconds(0),
                {{reading, 999, 0, 0}, {writing, 1000, 3, 4}},
                {"wma-run: reading, 999 bars", "wma-run: writing, 1,000 bars, 75%"},
                true},
       }) {
    SCOPED_TRACE(c.what);
    std::FILE* const out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
      CProgressLine progress(out, c.delay);
      for (const Step& step : c.steps) {
        if (step.phase == nullptr) {
          progress.Clear();
        } else {
          progress.Report(step.phase, step.bars, step.done, step.total);
        }
      }
    }
    EXPECT_EQ(Written(out), Drawn(c.lines, c.cleared));
    std::fclose(out);
  }
}

}  // namespace
