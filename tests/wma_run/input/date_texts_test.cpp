// The date store: texts of one width, then of others, come back as given.

#include "tools/wma_run/input/date_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/all_texts.h"

namespace {

TEST(DateTexts, KeepsEveryTextWhateverItsWidth) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"", "", ""},
      {"2001-01-01", "2001-01-02", "2001-01-03"},
      {"2001-01-01", "2001-01-02", "d", "", "2001-01-03", "a longer text, with a comma"},
      {"", "x", ""},
  };
  for (const std::vector<std::string>& texts : cases) {
    CDateTexts dates;
    dates.Reserve(2, 10);
    for (const std::string& text : texts) dates.Append(text);
    ASSERT_EQ(dates.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(dates[i], texts[i]) << i;
    EXPECT_EQ(AllTexts(dates), texts);
  }
}

// The same characters split otherwise are other texts: the store keeps
// where each ends, from the first text of another width on.
TEST(DateTexts, KeepsWhereEachTextEnds) {
  CDateTexts dates;
  dates.Append("ab");
  dates.Append("c");
  EXPECT_EQ(AllTexts(dates), (std::vector<std::string>{"ab", "c"}));
  dates.Append("");
  EXPECT_EQ(AllTexts(dates), (std::vector<std::string>{"ab", "c", ""}));
}

}  // namespace
