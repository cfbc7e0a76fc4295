// The plug-in's cost per bar, beside the arithmetic floor, measured the way
// a host runs it: the real plug-in loaded at run time, driven through the
// stand-in SysFuncs.
//
//   Execute/L     one call over a full history of 1,000,000 bars, a fresh
//                 data object per iteration, only the call timed
//   Floor/L       the same arithmetic over a plain array of the same closes
//   Live/N        add one bar to a history of about N bars and call Execute
//
// The runner's own reading and writing are in runner_benchmarks.cpp.
//
// After the run, the ratio of Execute to the floor at each Length: the
// figure that holds on a noisy machine, both being measured in one run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/floor.h"
#include "benchmarks/workload.h"
#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"

namespace {

constexpr std::size_t HistoryBars = 1000000;

const std::vector<double>& Closes() {
  static const std::vector<double> closes = BenchmarkCloses(HistoryBars);
  return closes;
}

const std::vector<CBar>& Bars() {
  static const std::vector<CBar> bars = BarsFromCloses(Closes());
  return bars;
}

ExecuteFunction LoadedExecute() {
  static const CPlugin plugin(ExecutableDirectory() + PluginFileName());
  return plugin.Execute();
}

void BM_Execute(benchmark::State& state) {
  const ExecuteFunction execute = LoadedExecute();
  const auto length = static_cast<double>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<CHostData>(Bars());
    host->SetInput(length);
    state.ResumeTiming();
    execute(host->Data());
    state.PauseTiming();
    benchmark::DoNotOptimize(host->FindPlot("WMA")->Values.back());
    host.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(HistoryBars));
  state.SetLabel("bars");
}
BENCHMARK(BM_Execute)->Name("Execute")->Arg(9)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Floor(benchmark::State& state) {
  const auto length = static_cast<double>(state.range(0));
  std::vector<double> out(HistoryBars);
  for (auto _ : state) {
    FloorWeightedAverages(Closes().data(), static_cast<std::int32_t>(HistoryBars), length, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(HistoryBars));
  state.SetLabel("bars");
}
BENCHMARK(BM_Floor)->Name("Floor")->Arg(9)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Live(benchmark::State& state) {
  const ExecuteFunction execute = LoadedExecute();
  const auto history = static_cast<std::size_t>(state.range(0));
  const std::vector<CBar>& bars = Bars();
  CHostData host(std::vector<CBar>(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(history)));
  execute(host.Data());
  std::size_t next = history;
  for (auto _ : state) {
    host.AppendBar(bars[next++ % bars.size()]);
    execute(host.Data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("calls");
}
BENCHMARK(BM_Live)->Name("Live")->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);

// The console report, then the ratios of Execute to the floor.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        Times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* length : {"9", "50"}) {
      const auto execute = Times_.find(std::string("Execute/") + length + "/real_time");
      const auto floor = Times_.find(std::string("Floor/") + length + "/real_time");
      if (execute == Times_.end() || floor == Times_.end()) continue;
      std::printf("Execute / floor at Length %s: %.2f (%.1f ns a bar against %.1f)\n", length,
                  execute->second / floor->second, execute->second * 1e6 / HistoryBars,
                  floor->second * 1e6 / HistoryBars);
    }
  }

 private:
  std::map<std::string, double> Times_;  // in each benchmark's own unit, milliseconds here
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
