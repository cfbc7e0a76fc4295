// Closes that rise by 1 a bar, for tests that need to tell bars apart.
#ifndef WMA_TESTS_SUPPORT_RISING_CLOSES_H_
#define WMA_TESTS_SUPPORT_RISING_CLOSES_H_

#include <vector>

// count closes: first, first + 1, first + 2, ...
inline std::vector<double> RisingCloses(int count, double first) {
  std::vector<double> closes;
  for (int i = 0; i < count; ++i) closes.push_back(first + i);
  return closes;
}

#endif  // WMA_TESTS_SUPPORT_RISING_CLOSES_H_
