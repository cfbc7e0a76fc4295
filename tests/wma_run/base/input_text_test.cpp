// How the runner reads signs and shows text from outside.

#include "tools/wma_run/base/input_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A sign is dropped only when something other than another sign follows it. "+-1" stays whole
// because dropping its plus would leave "-1", which reads as a number, and a lone "+" isn't cut
// down to an empty text.
TEST(InputText, OnePlusSignIsDroppedAndNoSecondSign) {
  EXPECT_EQ(WithoutPlusSign("+5"), "5");
  EXPECT_EQ(WithoutPlusSign("+inf"), "inf");
  EXPECT_EQ(WithoutPlusSign("+-1"), "+-1");
  EXPECT_EQ(WithoutPlusSign("++1"), "++1");
  EXPECT_EQ(WithoutPlusSign("-1"), "-1");
  EXPECT_EQ(WithoutPlusSign("+"), "+");
  EXPECT_EQ(WithoutPlusSign(""), "");
}

// A byte that can't be shown becomes \x and two hex digits. A backslash is doubled, so text that
// already holds "\x1b" can't be mistaken for an escaped byte.
TEST(InputText, PrintableEscapesWhatATerminalWouldActOn) {
  struct {
    std::string text;
    std::string shown;
  } const cases[] = {
      {"plain 1.5", "plain 1.5"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88"},  // UTF-8 kept
      {"\xff\xfe", "\\xff\\xfe"},
      {"\xc3", "\\xc3"},                    // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},           // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"tab\tand\x7f", "tab\\x09and\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
  // The dots come on top of the limit: 100 characters with a limit of 10 show as 13.
  EXPECT_EQ(Printable(std::string(100, 'z'), 10), std::string(10, 'z') + "...");
}

TEST(InputText, DisplayNameKeepsBackslashesAndEscapesTheRest) {
  EXPECT_EQ(DisplayName("C:\\data\\bars.csv"), "C:\\data\\bars.csv");
  // Unlike in TerminalSafe, a line feed is escaped here, which keeps a name on one line.
  EXPECT_EQ(DisplayName("a\x1b[2J\nb\xff"), "a\\x1b[2J\\x0ab\\xff");
  EXPECT_EQ(DisplayName(std::string(300, 'n')), std::string(200, 'n') + "...");
  EXPECT_EQ(PlaceInInput("C:\\a.csv", 12, 7), "C:\\a.csv:12:7: ");
}

TEST(InputText, TerminalSafeEscapesOnlyWhatATerminalWouldActOn) {
  EXPECT_EQ(TerminalSafe("C:\\data\\x.csv: cannot open\nRun with --help"),
            "C:\\data\\x.csv: cannot open\nRun with --help");
  // A carriage return is escaped though a line feed is kept, since it would let later text
  // overwrite the line.
  EXPECT_EQ(TerminalSafe("'x\x1b[2Jy': \r\xff"), "'x\\x1b[2Jy': \\x0d\\xff");
}

TEST(InputText, XmlSafeReplacesWhatXmlCannotHold) {
  EXPECT_EQ(XmlSafe("2024-01-02"), "2024-01-02");
  // The literal is split after \x01 because a "b" right behind it would be read as a further hex
  // digit.
  EXPECT_EQ(XmlSafe(std::string("a\x01") + "b\tc\r\nd"), "ab\tc\nd");
  EXPECT_EQ(XmlSafe("\xff"
                    "x"),
            "\xef\xbf\xbd"
            "x");
  EXPECT_EQ(XmlSafe("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
