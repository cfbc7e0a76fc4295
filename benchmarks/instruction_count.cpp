// One run of Execute, or of the floor, over a history, or live calls on a
// history, for counting instructions with callgrind (see instructions.sh):
//   wma_instruction_count execute|floor|live|live-base|tick LENGTH BARS
// live-base: one call over a history of BARS bars, then one live call
// (adding a bar and calling Execute), which grows the lists past their
// reserved room once; live: the same, then 1,000 more live calls; tick: the
// same as live-base, then 1,000 updates of the forming last bar, each a new
// close and an Execute call.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchmarks/floor.h"
#include "benchmarks/workload.h"
#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"

void LiveCalls(ExecuteFunction execute, CHostData& host, const std::vector<CBar>& bars) {
  for (const CBar& bar : bars) {
    host.AppendBar(bar);
    execute(host.Data());
  }
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s execute|floor|live|live-base|tick LENGTH BARS\n", argv[0]);
    return 2;
  }
  const std::string what = argv[1];
  const double length = std::strtod(argv[2], nullptr);
  const auto bars = static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10));
  const std::vector<double> closes = BenchmarkCloses(bars);
  if (what == "floor") {
    std::vector<double> out(bars);
    FloorWeightedAverages(closes.data(), static_cast<std::int32_t>(bars), length, out.data());
    std::printf("%.17g\n", out.back());
    return 0;
  }
  const CPlugin plugin(ExecutableDirectory() + PluginFileName());
  CHostData host(BarsFromCloses(closes));
  host.SetInput(length);
  plugin.Execute()(host.Data());
  if (what == "live" || what == "live-base" || what == "tick") {
    const std::vector<CBar> more = BarsFromCloses(BenchmarkCloses(1001));
    LiveCalls(plugin.Execute(), host, {more.front()});
    if (what == "live") LiveCalls(plugin.Execute(), host, std::vector<CBar>(more.begin() + 1, more.end()));
    if (what == "tick") {
      for (std::size_t update = 1; update < more.size(); ++update) {
        CBar forming = host.Bars().back();
        forming.Close = more[update].Close;
        host.UpdateLastBar(forming);
        plugin.Execute()(host.Data());
      }
    }
  }
  std::printf("%.17g\n", host.FindPlot("WMA")->Values.back());
  return 0;
}
