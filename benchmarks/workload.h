// The price data every benchmark runs over: a random walk of closes in
// cents, the same for every run.
#ifndef WMA_BENCHMARKS_WORKLOAD_H_
#define WMA_BENCHMARKS_WORKLOAD_H_

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<double> BenchmarkCloses(std::size_t count) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> step(-150, 150);
  std::vector<double> closes;
  closes.reserve(count);
  std::int64_t cents = 5000;
  for (std::size_t i = 0; i < count; ++i) {
    cents += step(random);
    if (cents < 100) cents = 100;
    closes.push_back(static_cast<double>(cents) / 100.0);
  }
  return closes;
}

#endif  // WMA_BENCHMARKS_WORKLOAD_H_
