#include "tools/wma_run/command/run.h"

#include <exception>
#include <new>
#include <utility>

namespace {

void CallExecute(ExecuteFunction execute, CHostData& host) {
  try {
    execute(host.Data());
  } catch (const std::bad_alloc&) {
    throw COutOfMemory("out of memory while the plug-in's Execute ran");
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
  std::vector<CBar> hostBars;
  if (options.Live) {
    // The host's bars grow one at a time into room made for all of them.
    hostBars.reserve(count);
  } else {
    hostBars = std::move(bars);
  }
  run.Host = std::make_unique<CHostData>(std::move(hostBars));
  CHostData& host = *run.Host;
  if (options.Length) host.SetInput(*options.Length);
  host.Data()->CurBar = options.StartBar;
  if (!options.Live) {
    if (progress != nullptr) progress->Report("running Execute", count, 0, 0);
    CallExecute(execute, host);
    run.ExecuteCalls = 1;
    return run;
  }
  for (const CBar& bar : bars) {
    const auto calls = static_cast<std::uint64_t>(run.ExecuteCalls);
    if (calls % ProgressEvery == 0 && progress != nullptr)
      progress->Report("running Execute live", calls, calls, count);
    host.AppendBar(bar);
    CallExecute(execute, host);
    ++run.ExecuteCalls;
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
