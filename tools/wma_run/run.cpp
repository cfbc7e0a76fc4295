/*
 * Drives a plugin's Execute over a list of bars and turns what it leaves in the host into text.
 * RunPlugin calls Execute once with every bar loaded or, in live mode, starts empty and calls it
 * after each appended bar. FormatTable and FormatSummary then only read the host, the former
 * matching plots to prices by bar index.
 */
#include "tools/wma_run/run.h"

#include <exception>

#include "tools/wma_run/number_text.h"

namespace {

// Whatever Execute throws leaves as CPluginFailure, so callers can tell it from failures of the
// host, whose own calls stay outside the try.
void CallExecute(ExecuteFunction execute, CHostData& host) {
  try {
    execute(host.Data());
  } catch (const std::exception& error) {
    throw CPluginFailure(error.what());
  } catch (...) {
    throw CPluginFailure("an exception that is not a std::exception");
  }
}

// A field of the output table, quoted when it holds a separator or quote.
void AppendField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

}  // namespace

CRun RunPlugin(ExecuteFunction execute, const std::vector<CBar>& bars, const CRunOptions& options) {
  CRun run;
  run.Host = std::make_unique<CHostData>(options.Live ? std::vector<CBar>{} : bars);
  CHostData& host = *run.Host;
  if (options.Length) host.SetInput(*options.Length);
  // Set once, before the first Execute; the live loop does not set it again between calls.
  host.Data()->CurBar = options.StartBar;
  if (!options.Live) {
    CallExecute(execute, host);
    run.ExecuteCalls = 1;
    return run;
  }
  for (const CBar& bar : bars) {
    host.AppendBar(bar);
    CallExecute(execute, host);
    ++run.ExecuteCalls;
  }
  return run;
}

std::string FormatTable(const CPriceTable& table, const CHostData& host) {
  const std::vector<CHostPlot>& plots = host.Plots();
  std::string out = "bar,date,close";
  for (const CHostPlot& line : plots) {
    out += ',';
    AppendField(out, line.Name);
  }
  out += '\n';
  for (std::size_t bar = 0; bar < table.Bars.size(); ++bar) {
    out += std::to_string(bar);
    out += ',';
    AppendField(out, table.Dates[bar]);
    out += ',';
    AppendNumber(out, table.Bars[bar].Close);
    // The comma goes out even when the line has no value at this bar, which keeps later columns in
    // place.
    for (const CHostPlot& line : plots) {
      out += ',';
      if (line.Has(static_cast<std::int32_t>(bar))) AppendNumber(out, line.Values[bar]);
    }
    out += '\n';
  }
  return out;
}

std::string FormatSummary(const CHostData& host, std::int64_t executeCalls) {
  const CQvBaseData& data = host.Data();
  std::string out = "bars " + std::to_string(host.BarCount()) + ", Execute calls " + std::to_string(executeCalls) +
                    ", MaxLookBack " + std::to_string(data.MaxLookBack) + ", LookBackExceeded " +
                    std::to_string(data.LookBackExceeded) + ", series";
  if (data.SeriesIndex.empty()) out += " none";
  for (const auto& [name, index] : data.SeriesIndex) {
    out += " \"" + name + "\" ";
    // An index outside SeriesBuffers, negative ones included, is reported as "no list" rather than
    // followed.
    if (index >= 0 && static_cast<std::size_t>(index) < data.SeriesBuffers.size()) {
      out += std::to_string(data.SeriesBuffers[static_cast<std::size_t>(index)].size()) + " values";
    } else {
      out += "no list";
    }
  }
  return out;
}
