// wma-run: runs a formula plug-in over price bars from a CSV file, as a
// charting host would, and prints what it plotted. It knows the plug-in
// only by what it plots, and the default one only by its file name, which
// the build sets. Exit codes: ExitCode in
// options.h.

#include <chrono>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "loader/plugin_loader.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/test_seams.h"
#include "tools/wma_run/chart/chart.h"
#include "tools/wma_run/chart/chart_window.h"
#include "tools/wma_run/command/follow_run.h"
#include "tools/wma_run/command/options.h"
#include "tools/wma_run/command/progress_line.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/follow/followed_input.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/input/tick_csv.h"
#include "tools/wma_run/output/output_file.h"
#include "tools/wma_run/output/table_stream.h"
#include "tools/wma_run/output/table_writer.h"
#include "tools/wma_run/system/console.h"
#include "tools/wma_run/system/files.h"
#include "tools/wma_run/system/interrupts.h"

namespace {

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a failed run left where bytes stay (standard output, a descriptor,
// a device): the places, as messages show them, of part of the table and
// of a chart written in full. Empty when none.
struct CLeftOnStreams {
  std::string PartOfTable;
  std::string WholeChart;
};

// Reads the bars, runs the plug-in over them, writes the chart and the
// table, and prints the summary. The chart is written first, beside its
// file, and put in place only after the table: a run that fails leaves
// both files as they were, and an interrupt both old or both new. A chart
// on a stream is complete there before the table is written. Stores in
// left what a failure left on streams. Throws the runner's errors
// (base/errors.h), CPluginLoadError, and what the standard library throws.
void Run(CCommandOptions options, CProgressLine& progress, CLeftOnStreams& left) {
  // The outputs are opened first, so that one that cannot be written (a
  // read-only file, a folder that takes no new file) is refused before the
  // input is read; nothing is written to them before the plug-in has run,
  // and a file is replaced only on Commit. The chart's comes first.
  std::optional<COutputFile> chart;
  if (!options.ChartPath.empty()) chart.emplace(options.ChartPath, "the chart");
  COutputFile out(options.OutputPath);

  CPriceTable table;
  std::string source;
  {
    // Closed before any output replaces it: -o may name the input.
    CFileSource input(options.BarsPath);
    source = input.Name();
    CReadOptions reading;
    reading.Progress = &progress;
    reading.PlainRowFastPath = test_seams::PlainRowFastPath(reading.PlainRowFastPath);
    reading.BlockSize = test_seams::ReadBlockSize(reading.BlockSize);
    reading.RangeBytes = test_seams::ReadRangeBytes(reading.RangeBytes);
    reading.Threads = options.Threads;
    // Live, the bars go to the host piece by piece and are held once.
    reading.JoinBars = !options.Run.Live;
    table = options.BarInterval ? ReadTickCsv(input, *options.BarInterval, reading) : ReadPriceCsv(input, reading);
  }

  // A window the bars do not hold is refused before the plug-in runs. The
  // dates hold a text for every bar, whether the bars are joined or in
  // pieces.
  const CBarRange window = ResolveWindow(options.ChartWindow, table.Dates.size(), table.Dates, table.HasDates);

  const CPlugin plugin(options.PluginPath.empty() ? ExecutableDirectory() + PluginFileName() : options.PluginPath);
  options.Run.Progress = &progress;
  const CRun run = options.Run.Live ? RunPlugin(plugin.Execute(), std::move(table.BarPieces), options.Run)
                                    : RunPlugin(plugin.Execute(), std::move(table.Bars), options.Run);
  const auto barCount = static_cast<std::size_t>(run.Host->BarCount());

  if (chart) {
    CChartLabels labels;
    labels.Source = BaseName(source);
    labels.Extent = DescribeWindow(window, barCount, table.Dates, table.HasDates);
    labels.FirstInput = options.Run.Length;
    const std::string svg = RenderChart(table.Dates, table.HasDates, *run.Host, labels, window);
    chart->Write(svg.data(), svg.size());
    chart->Finish();
  }
  CWriteOptions writing;
  writing.Threads = options.Threads;
  writing.Progress = &progress;
  writing.BarFields = options.BarInterval.has_value();
  writing.Format = options.Format;
  bool replacedBytes = false;
  try {
    replacedBytes = WriteTable(table.Dates, *run.Host, out, writing);
    // Written out first, so that no write waits on a reader while
    // interrupts are held; then the two renames are one step for an
    // interrupt: it leaves both old files or both new ones.
    out.Finish();
    const CInterruptsHeld held;
    out.Commit();
    test_seams::BetweenRenames();
    if (chart) chart->Commit();
  } catch (...) {
    left.PartOfTable = out.IncompleteAt();
    if (chart) left.WholeChart = chart->StreamedTo();
    throw;
  }
  progress.Clear();
  if (replacedBytes) WriteMessage(stderr, "wma-run: " + TerminalSafe(ReplacedBytesWarning(out.Name())) + "\n");
  WriteMessage(stderr, "wma-run: " + FormatSummary(*run.Host, run.ExecuteCalls) + "\n");
}

// What an ending signal stops while a run follows its input: the reads,
// so that the run ends as at the end of its input.
CReadStop* FollowStop = nullptr;

void EndFollowing() noexcept {
  if (FollowStop != nullptr) FollowStop->Stop();
}

void ReportOnStandardError(const std::string& message) {
  WriteMessage(stderr, "wma-run: " + TerminalSafe(message) + "\n");
}

// Follows the input as it grows and streams the table (follow_run.h); the
// summary names the rows left out. Returns the exit code: BadData when a
// row was left out, else Done. Throws as Run does.
int Follow(const CCommandOptions& options, CLeftOnStreams& left) {
  COutputFile out(options.OutputPath);
  CReadStop stop;
  CFollowedInput input(options.BarsPath, stop);
  const CPlugin plugin(options.PluginPath.empty() ? ExecutableDirectory() + PluginFileName() : options.PluginPath);
  CTableStream table(out, options.Format, options.BarInterval.has_value());
  FollowStop = &stop;
  CFollowRun run;
  try {
    CFollowOptions following;
    following.Length = options.Run.Length;
    following.BarInterval = options.BarInterval;
    following.HistoryAnswered = [] { EndGentlyOnInterrupt(EndFollowing); };
    run = FollowPlugin(plugin.Execute(), input, table, following, ReportOnStandardError);
    out.Commit();
  } catch (...) {
    left.PartOfTable = out.IncompleteAt();
    throw;
  }
  if (table.ReplacedBytes()) ReportOnStandardError(ReplacedBytesWarning(out.Name()));
  ReportOnStandardError(FormatSummary(*run.Host, run.ExecuteCalls) + LeftOutSummary(run.LeftOut));
  return run.LeftOut.Total() > 0 ? BadData : Done;
}

// The descriptor already open that the output named path (as -o and
// --chart take it) is written to: 1 for standard output; none for a name
// opened or made.
std::optional<int> OutputDescriptor(const std::string& path) {
  if (path.empty() || path == StandardOutputName) return 1;
  COutputTarget target;
  std::string reason;
  if (!FindOutputTarget(path, target, reason) || target.Kind != COutputTarget::CKind::Descriptor) return std::nullopt;
  return target.Descriptor;
}

// True when what the output named path leads to is a terminal: standard
// output, a descriptor or a device, as the name leads when the run starts.
bool OutputIsTerminal(const std::string& path) {
  if (const std::optional<int> descriptor = OutputDescriptor(path)) return DescriptorIsTerminal(*descriptor);
  COutputTarget target;
  std::string reason;
  return FindOutputTarget(path, target, reason) && target.Kind == COutputTarget::CKind::InPlace &&
         PathIsTerminal(target.Path);
}

// Refuses, before anything is read, an output for standard output when
// that was closed: nothing could be written there.
void RequireOpenStandardOutput(const CCommandOptions& options) {
  const auto refuse = [](const char* contents) {
    throw COutputError(std::string("standard output: cannot write ") + contents + ": it is closed");
  };
  if (OutputDescriptor(options.OutputPath) == 1) refuse("the table");
  if (!options.ChartPath.empty() && OutputDescriptor(options.ChartPath) == 1) refuse("the chart");
}

}  // namespace

int main(int argc, char** argv) {
  ReturnLargeBlocksWhenFreed();
  BoundWhatThreadsReserve();
  const bool outputClosed = FillClosedStandardDescriptors();
  UseBinaryStandardStreams();
  CCommandOptions options;
  CLeftOnStreams left;
  // Only a person watching a terminal sees how a long run goes, and only
  // when no output goes to a terminal, where the line would fall among
  // the rows.
  std::optional<CProgressLine> progress;
  const auto fail = [&](int code, const std::string& message) {
    if (progress) progress->Clear();
    std::string text = "wma-run: " + TerminalSafe(message) + "\n";
    if (!left.PartOfTable.empty())
      text += "wma-run: " + TerminalSafe(left.PartOfTable) + ": the table written there is incomplete\n";
    if (!left.WholeChart.empty())
      text += "wma-run: " + TerminalSafe(left.WholeChart) + ": the chart written there is complete\n";
    WriteMessage(stderr, text);
    return code;
  };
  try {
    if (const std::optional<int> code = ParseCommandLine(CommandLineArguments(argc, argv), options)) return *code;
    if (outputClosed) RequireOpenStandardOutput(options);
    const bool draw = DescriptorIsTerminal(2) && !OutputIsTerminal(options.OutputPath) &&
                      (options.ChartPath.empty() || !OutputIsTerminal(options.ChartPath));
    progress.emplace(draw ? stderr : nullptr, test_seams::ProgressDelay(std::chrono::milliseconds(1000)));
    if (options.Follow) return Follow(options, left);
    Run(std::move(options), *progress, left);
    return Done;
  } catch (const CUsageError& e) {
    return fail(BadUsage, std::string(e.what()) + "\nRun with --help for more information.");
  } catch (const CInputError& e) {
    return fail(BadData, e.what());
  } catch (const COutputError& e) {
    return fail(CannotWrite, e.what());
  } catch (const CPluginLoadError& e) {
    return fail(BadPlugin, e.what());
  } catch (const CPluginFailure& e) {
    return fail(PluginThrew, std::string("the plug-in's Execute threw: ") + e.what());
  } catch (const COutOfMemory& e) {
    return fail(OutOfMemory, e.what());
  } catch (const std::bad_alloc&) {
    return fail(OutOfMemory, "out of memory");
  } catch (const std::exception& e) {
    return fail(OtherFailure, std::string("failed: ") + e.what());
  } catch (...) {
    return fail(OtherFailure, "failed: an exception that is not a std::exception");
  }
}
