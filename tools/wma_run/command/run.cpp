#include "tools/wma_run/command/run.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "tools/wma_run/command/each_update.h"
#include "tools/wma_run/command/forming_bar.h"

void CallPlugin(ExecuteFunction execute, CHostData& host) {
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

CRun RunPlugin(ExecuteFunction execute, std::vector<CBar> bars, const CRunOptions& options) {
  CBarPieces pieces;
  pieces.push_back(std::move(bars));
  return RunPlugin(execute, std::move(pieces), options);
}

CRun RunPlugin(ExecuteFunction execute, CBarPieces pieces, const CRunOptions& options) {
  CRun run;
  CProgress* const progress = options.Progress;
  std::size_t count = 0;
  for (const std::vector<CBar>& piece : pieces) count += piece.size();
  const std::size_t history = options.Live ? options.HistoryBars.value_or(0) : count;
  if (history > count) {
    throw CUsageError("--live-from: " + std::to_string(history) + " is beyond the " + std::to_string(count) +
                      " bars of the input");
  }
  if (!options.Live) {
    run.Host = std::make_unique<CHostData>(JoinBars(std::move(pieces)));
    if (options.Length) run.Host->SetInput(*options.Length);
    run.Host->Data()->CurBar = options.StartBar;
    if (progress != nullptr) progress->Report("running Execute", count, 0, 0);
    CallPlugin(execute, *run.Host);
    run.ExecuteCalls = 1;
    return run;
  }

  // The host's bars grow into room made for all of them, from the pieces,
  // each freed once the host holds its bars: the bars are held once, since
  // the room is only memory once a bar is written into it.
  std::vector<CBar> hostBars;
  hostBars.reserve(count);
  std::size_t piece = 0;
  std::size_t at = 0;
  while (hostBars.size() < history) {
    const std::vector<CBar>& from = pieces[piece];
    const std::size_t take = std::min(from.size() - at, history - hostBars.size());
    hostBars.insert(hostBars.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
                    from.begin() + static_cast<std::ptrdiff_t>(at + take));
    at += take;
    if (at == from.size()) {
      std::vector<CBar>().swap(pieces[piece++]);
      at = 0;
    }
  }
  run.Host = std::make_unique<CHostData>(std::move(hostBars));
  CHostData& host = *run.Host;
  if (options.Length) host.SetInput(*options.Length);
  host.Data()->CurBar = options.StartBar;
  if (history > 0) {
    if (progress != nullptr) progress->Report("running Execute", history, 0, 0);
    CallPlugin(execute, host);
    run.ExecuteCalls = 1;
  }

  const unsigned ticks = std::max(options.Ticks, 1u);
  std::size_t arrived = 0;
  for (; piece < pieces.size(); ++piece, at = 0) {
    for (; at < pieces[piece].size(); ++at, ++arrived) {
      if (arrived % ProgressEvery == 0 && progress != nullptr)
        progress->Report("running Execute live", history + arrived, arrived, count - history);
      const CBar& bar = pieces[piece][at];
      host.AppendBar(FormingBar(bar, 1, ticks));
      CallPlugin(execute, host);
      ++run.ExecuteCalls;
      EachUpdate(2, ticks, [&](unsigned tick) {
        host.UpdateLastBar(FormingBar(bar, tick, ticks));
        CallPlugin(execute, host);
        ++run.ExecuteCalls;
      });
    }
    std::vector<CBar>().swap(pieces[piece]);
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
    // A name whose index is negative or past the buffers is still listed, but without a count of
    // values.
    if (index >= 0 && static_cast<std::size_t>(index) < data.SeriesBuffers.size()) {
      out += std::to_string(data.SeriesBuffers[static_cast<std::size_t>(index)].size()) + " values";
    } else {
      out += "no list";
    }
  }
  return out;
}
