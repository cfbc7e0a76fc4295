// Checks the tests of every plug-in share: doubles compared bit for bit,
// and the series a formula stores when its first run is on a later bar.
// Test-side code, sharing nothing with the plug-ins.
#ifndef WMA_TESTS_SUPPORT_PLUGIN_CHECKS_H_
#define WMA_TESTS_SUPPORT_PLUGIN_CHECKS_H_

#include <cstdint>
#include <cstring>
#include <vector>

namespace reference {

inline std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
  std::vector<std::uint64_t> bits;
  for (double value : values) bits.push_back(Bits(value));
  return bits;
}

// The series a formula stores when its first run is on bar first: the
// close of that bar on every bar before it, as the series store fills a
// new list.
inline std::vector<double> StoredFrom(std::vector<double> closes, std::size_t first) {
  for (std::size_t bar = 0; bar < first && bar < closes.size(); ++bar) closes[bar] = closes[first];
  return closes;
}

}  // namespace reference

// Bit-for-bit equality of doubles, not-a-number and signed zeros included.
#define EXPECT_SAME_BITS(actual, expected)                          \
  EXPECT_EQ(::reference::Bits(actual), ::reference::Bits(expected)) \
      << "actual " << (actual) << ", expected " << (expected)

#endif  // WMA_TESTS_SUPPORT_PLUGIN_CHECKS_H_
