#include "tools/wma_run/command/run.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "tools/wma_run/command/forming_bar.h"

namespace {

void CallExecute(ExecuteFunction execute, CHostData& host) {
  try {
    execute(host.Data());
  } catch (const std::exception& error) {
    throw CPluginFailure(error.what());
  } catch (...) {
    throw CPluginFailure("an exception that is not a std::exception");
  }
}

}  // namespace

CRun RunPlugin(ExecuteFunction execute, std::vector<CBar> bars, const CRunOptions& options) {
  CRun run;
  CProgress* const progress = options.Progress;
  const std::size_t count = bars.size();
  const std::size_t history = options.Live ? options.HistoryBars.value_or(0) : count;
  if (history > count) {
    throw CUsageError("--live-from: " + std::to_string(history) + " is beyond the " + std::to_string(count) +
                      " bars of the input");
  }
  std::vector<CBar> hostBars;
  if (options.Live) {
    // The host's bars grow one at a time into room made for all of them.
    hostBars.reserve(count);
    hostBars.assign(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(history));
  } else {
    hostBars = std::move(bars);
  }
  run.Host = std::make_unique<CHostData>(std::move(hostBars));
  CHostData& host = *run.Host;
  if (options.Length) host.SetInput(*options.Length);
  host.Data()->CurBar = options.StartBar;
  if (!options.Live || options.HistoryBars) {
    if (progress != nullptr) progress->Report("running Execute", history, 0, 0);
    CallExecute(execute, host);
    run.ExecuteCalls = 1;
  }
  if (!options.Live) return run;

  const unsigned ticks = std::max(options.Ticks, 1u);
  for (std::size_t next = history; next < count; ++next) {
    if ((next - history) % ProgressEvery == 0 && progress != nullptr)
      progress->Report("running Execute live", next, next - history, count - history);
    const CBar& bar = bars[next];
    host.AppendBar(FormingBar(bar, 1, ticks));
    CallExecute(execute, host);
    ++run.ExecuteCalls;
    for (unsigned tick = 2; tick <= ticks; ++tick) {
      host.UpdateLastBar(FormingBar(bar, tick, ticks));
      CallExecute(execute, host);
      ++run.ExecuteCalls;
    }
  }
  return run;
}

std::string FormatSummary(const CHostData& host, std::int64_t executeCalls) {
  const CQvBaseData& data = host.Data();
  std::string out = "bars " + std::to_string(host.BarCount()) + ", Execute calls " + std::to_string(executeCalls) +
                    ", MaxLookBack " + std::to_string(data.MaxLookBack) + ", LookBackExceeded " +
                    std::to_string(data.LookBackExceeded) + ", series";
  if (data.SeriesIndex.empty()) out += " none";
  for (const auto& [name, index] : data.SeriesIndex) {
    out += " \"" + name + "\" ";
    if (index >= 0 && static_cast<std::size_t>(index) < data.SeriesBuffers.size()) {
      out += std::to_string(data.SeriesBuffers[static_cast<std::size_t>(index)].size()) + " values";
    } else {
      out += "no list";
    }
  }
  return out;
}
