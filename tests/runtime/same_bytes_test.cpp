#include "runtime/same_bytes.h"

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every size the word paths split on (none, 16-bit, 32-bit, one 64-bit word,
// two, several), each string against itself, a copy, itself with a byte more,
// and a copy differing in one byte at every position, the byte changed in
// either direction.
TEST(SameBytesTest, FindsEveryDifferingByte) {
  for (std::size_t size = 0; size <= 40; ++size) {
    std::string a;
    for (std::size_t i = 0; i < size; ++i) a.push_back(static_cast<char>('a' + i % 26));
    const std::string copy = a;
    EXPECT_TRUE(SameBytes(a, a)) << size;
    EXPECT_TRUE(SameBytes(a, copy)) << size;
    EXPECT_FALSE(SameBytes(a, a + 'x')) << size;
    EXPECT_FALSE(SameBytes(a + 'x', a)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char changed : {'\0', '\x80', '\xff', static_cast<char>(a[at] + 1)}) {
        std::string b = a;
        b[at] = changed;
        EXPECT_FALSE(SameBytes(a, b)) << "size " << size << ", byte " << at;
        EXPECT_FALSE(SameBytes(b, a)) << "size " << size << ", byte " << at;
      }
    }
  }
}

// Strings on the heap and in place, and bytes past the string's end that
// differ, must not matter.
TEST(SameBytesTest, ReadsNothingPastTheTerminator) {
  std::string shortened(30, 'x');
  std::string other(30, 'y');
  shortened.resize(5);
  other.resize(5);
  shortened.replace(0, 5, "abcde");
  other.replace(0, 5, "abcde");
  EXPECT_TRUE(SameBytes(shortened, other));
  EXPECT_TRUE(SameBytes(shortened, std::string("abcde")));
}

}  // namespace
