// The progress line: drawn only after its delay, redrawn at once for a new
// phase but not for every report of the same one, padded over a longer
// line, and cleared to blanks.

#include "tools/wma_run/command/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Everything written to a temporary file so far.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
  return text;
}

TEST(Progress, DrawsInPlaceAndClears) {
  std::FILE* const out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    CProgressLine progress(out, std::chrono::milliseconds(0));
    progress.Report("reading", 1234567, 50, 200);
    progress.Report("reading", 1234568, 60, 200);  // too soon after the last
    progress.Report("writing", 12, 12, 0);
    progress.Clear();
    progress.Clear();
  }
  const std::string first = "wma-run: reading, 1,234,567 bars, 25%";
  const std::string second = "wma-run: writing, 12 bars";
  EXPECT_EQ(Written(out), "\r" + first + "\r" + second + std::string(first.size() - second.size(), ' ') + "\r" +
                              std::string(first.size(), ' ') + "\r");
  std::fclose(out);
}

TEST(Progress, NothingBeforeTheDelay) {
  std::FILE* const out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    CProgressLine progress(out, std::chrono::hours(1));
    progress.Report("reading", 1, 1, 2);
  }
  EXPECT_EQ(Written(out), "");
  std::fclose(out);
}

}  // namespace
