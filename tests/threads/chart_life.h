// Many charts at once, as the thread tests of WMA and of the plug-in kit
// run them: each chart a walk of its own, a first history, then bars
// arriving a few at a time, Execute called after each arrival; and a
// starting line that lets every thread's work begin at once.
#ifndef WMA_TESTS_THREADS_CHART_LIFE_H_
#define WMA_TESTS_THREADS_CHART_LIFE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"
#include "tests/support/price_walk.h"

namespace charts {

inline constexpr int Charts = 16;
inline constexpr std::size_t BarsPerChart = 3000;

// Closes in cents, a walk of each chart's own.
inline std::vector<double> ChartCloses(int chart) {
  CPriceWalk walk;
  walk.First = 20.0 + chart;
  walk.Step = 1.0;
  walk.Denominator = 100.0;
  walk.Seed = static_cast<std::uint64_t>(chart) + 1;
  return WalkCloses(BarsPerChart, walk);
}

// One chart's life: a first history, then bars arriving a few at a time,
// Execute called after each arrival, with the chart's own Length.
inline void RunChart(ExecuteFunction execute, CHostData& host, const std::vector<CBar>& bars, int chart) {
  host.SetInput(2.0 + chart);
  const std::size_t first = 500 + static_cast<std::size_t>(chart) * 10;
  for (std::size_t bar = 0; bar < first; ++bar) host.AppendBar(bars[bar]);
  execute(host.Data());
  for (std::size_t bar = first; bar < bars.size();) {
    const std::size_t arriving = 1 + bar % 3;
    for (std::size_t i = 0; i < arriving && bar < bars.size(); ++i, ++bar) host.AppendBar(bars[bar]);
    execute(host.Data());
  }
}

// Starts every thread's work at once, so that the calls overlap.
class CStartingLine {
 public:
  explicit CStartingLine(int threads) : Waiting_(threads) {}
  void Arrive() {
    Waiting_.fetch_sub(1);
    while (Waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> Waiting_;
};

}  // namespace charts

#endif  // WMA_TESTS_THREADS_CHART_LIFE_H_
