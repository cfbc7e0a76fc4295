// The command line of wma-run, parsed into what a run needs.
#ifndef WMA_TOOLS_WMA_RUN_COMMAND_OPTIONS_H_
#define WMA_TOOLS_WMA_RUN_COMMAND_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/wma_run/chart/chart_window.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/output/table_rows.h"

// What wma-run exits with.
enum ExitCode {
  Done = 0,
  BadData = 1,      // bad data, or an input that cannot be read
  BadUsage = 2,     // a command line the runner cannot follow
  BadPlugin = 3,    // a plug-in that cannot be loaded
  PluginThrew = 4,  // an exception that escaped Execute
  CannotWrite = 5,  // an output that cannot be written in full
  OutOfMemory = 6,
  OtherFailure = 7
};

struct CCommandOptions {
  std::string BarsPath;      // "-" for standard input
  std::string PluginPath;    // empty: the plug-in beside wma-run
  std::string OutputPath;    // empty or "-": standard output
  std::string ChartPath;     // empty: no chart; "-": standard output
  CChartWindow ChartWindow;  // the bars the chart shows
  CRunOptions Run;           // its Progress left null
  // The rows are trades, built into bars of this many nanoseconds before
  // the run; none: the rows are bars.
  std::optional<std::int64_t> BarInterval;
  // BARS is followed as it grows (follow_run.h); the table is a stream.
  bool Follow = false;
  unsigned Threads = 1;      // that format the table
  CTableFormat Format = CTableFormat::Csv;
};

// Parses arguments (UTF-8, the program's name first) into options.
// Returns the exit code when the command ends here: after --help or
// --version (Done). Throws CUsageError for a command line CLI11 refuses:
// an option that takes a value given more than once ("--threads is given
// twice; give it once") or without all its values ("--ticks needs a value
// (N)"), or CLI11's own message; and for an option whose value is wrong: a
// number out of its range, a bar interval that is no duration, an empty
// file name, a reversed window, -o and
// --chart naming the same file, or both on standard output. A value that
// is wrong is named before BARS missing, which it may have taken the place of.
std::optional<int> ParseCommandLine(const std::vector<std::string>& arguments, CCommandOptions& options);

#endif  // WMA_TOOLS_WMA_RUN_COMMAND_OPTIONS_H_
