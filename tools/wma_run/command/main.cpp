// wma-run: runs the WMA plug-in over price bars from a CSV file, as a
// charting host would, and prints what it plotted.
//
// Exit codes: 0 done, 1 bad data or an input that cannot be read, 2 bad
// usage, 3 a plug-in that cannot be loaded, 4 an exception that escaped
// Execute, 5 an output that cannot be written, 6 out of memory, 7 any other
// failure.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "loader/plugin_loader.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/chart/chart.h"
#include "tools/wma_run/command/progress_line.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/output/output_file.h"
#include "tools/wma_run/output/table_writer.h"
#include "tools/wma_run/system/console.h"
#include "tools/wma_run/system/files.h"

#ifndef WMA_VERSION
#define WMA_VERSION "unknown"
#endif

namespace {

enum ExitCode {
  Done = 0,
  BadData = 1,
  BadUsage = 2,
  BadPlugin = 3,
  PluginThrew = 4,
  CannotWrite = 5,
  OutOfMemory = 6,
  OtherFailure = 7
};

constexpr unsigned MaxThreads = 64;
// Formatting the table pays on a few threads; beyond that the writing
// thread and the disk are the limit.
constexpr unsigned DefaultThreadsAtMost = 4;

// text as a number of type T under the rule every number follows
// (one leading plus allowed, never two signs); none when it is anything
// else. error tells why from_chars gave none (out of range, say).
template <class T>
std::optional<T> OptionNumber(const std::string& text, std::errc* error = nullptr) {
  const std::string_view digits = WithoutPlusSign(text);
  T value{};
  const auto [end, why] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != nullptr) *error = why;
  if (digits.empty() || why != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

double ParseLength(const std::string& text) {
  std::errc error{};
  const std::optional<double> value = OptionNumber<double>(text, &error);
  if (error == std::errc::result_out_of_range) {
    throw CUsageError("--length: '" + Printable(text) + "' is out of the range of a double");
  }
  if (!value) throw CUsageError("--length: '" + Printable(text) + "' is not a number");
  return *value;
}

unsigned ParseThreads(const std::string& text) {
  const std::optional<unsigned> value = OptionNumber<unsigned>(text);
  if (!value || *value < 1 || *value > MaxThreads) {
    throw CUsageError("--threads: '" + Printable(text) + "' is not a whole number from 1 to " +
                      std::to_string(MaxThreads));
  }
  return *value;
}

std::int32_t ParseStartBar(const std::string& text) {
  const std::optional<std::int32_t> value = OptionNumber<std::int32_t>(text);
  if (!value) {
    throw CUsageError("--start-bar: '" + Printable(text) +
                      "' is not a whole number between -2147483648 and 2147483647");
  }
  return *value;
}

// A file option given with an empty name names no file.
void RequireName(const CLI::App& app, const char* option, const std::string& name) {
  if (app.count(option) > 0 && name.empty()) throw CUsageError(std::string(option) + ": the file name is empty");
}

// Writes text to path, or to standard output when path is empty.
void WriteAll(const std::string& path, const std::string& text) {
  COutputFile out(path);
  out.Write(text.data(), text.size());
  out.Commit();
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  CLI::App app{
      "Runs the WMA formula plug-in over price bars, as a charting host does, and prints the\n"
      "closes and every plotted line as a CSV table.",
      "wma-run"};
  std::string barsPath;
  std::string lengthText;
  std::string startBarText = "0";
  bool live = false;
  std::string pluginPath;
  std::string outputPath;
  std::string chartPath;
  std::string threadsText;
  app.add_option("BARS", barsPath, "CSV file of price bars with a header line (- reads standard input)")->required();
  app.add_option("--length", lengthText,
                 "hand X to the plug-in as its first input (any real number, nan, inf, -inf);\n"
                 "without it the plug-in uses its default of 9")
      ->option_text("X");
  app.add_option("--start-bar", startBarText, "the host's current bar before the first call (default 0)")
      ->option_text("N");
  app.add_flag("--live", live,
               "add one bar, call Execute, add the next, ..., as a host does while bars arrive;\n"
               "without it, one call over all bars");
  app.add_option("--plugin", pluginPath, "the plug-in to load (default: the WMA plug-in beside wma-run)")
      ->option_text("PATH");
  app.add_option("-o", outputPath, "write the table to FILE instead of standard output")->option_text("FILE");
  app.add_option("--chart", chartPath, "write an SVG chart of the closes and every plotted line")->option_text("FILE");
  app.add_option("--threads", threadsText,
                 "threads that format the table, 1 to 64; the table is the same whatever the number\n"
                 "(default: as many as the machine has cores, at most 4)")
      ->option_text("N");
  app.set_version_flag("--version", std::string("wma-run ") + WMA_VERSION);
  // Options start with - or -- everywhere, so that /path/to/bars.csv is a
  // path on Windows too.
  app.allow_windows_style_options(false);
  app.footer(
      "Exit codes: 0 done, 1 bad data or unreadable input, 2 bad usage, 3 plug-in not loadable,\n"
      "4 exception from Execute, 5 output not writable, 6 out of memory, 7 any other failure.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return BadUsage;
  }

  // Only a person watching a terminal sees how a long run goes.
  CProgressLine progress(IsTerminal(stderr) ? stderr : nullptr);
  const auto fail = [&progress](int code, const std::string& message) {
    progress.Clear();
    std::cerr << "wma-run: " << TerminalSafe(message) << '\n';
    return code;
  };
  try {
    RequireName(app, "-o", outputPath);
    RequireName(app, "--chart", chartPath);
    RequireName(app, "--plugin", pluginPath);
    CRunOptions options;
    if (app.count("--length") > 0) options.Length = ParseLength(lengthText);
    options.StartBar = ParseStartBar(startBarText);
    options.Live = live;
    options.Progress = &progress;
    const unsigned threads = app.count("--threads") > 0
                                 ? ParseThreads(threadsText)
                                 : std::max(1u, std::min(DefaultThreadsAtMost, std::thread::hardware_concurrency()));

    CPriceTable table;
    std::string source;
    {
      // Closed before any output replaces it: -o may name the input.
      CFileSource input(barsPath);
      source = input.Name();
      CReadOptions reading;
      reading.Progress = &progress;
      table = ReadPriceCsv(input, reading);
    }

    const CPlugin plugin(pluginPath.empty() ? ExecutableDirectory() + PluginFileName() : pluginPath);
    const std::size_t barCount = table.Bars.size();
    const CRun run = RunPlugin(plugin.Execute(), std::move(table.Bars), options);

    if (!chartPath.empty()) {
      CChartLabels labels;
      labels.LengthText = options.Length ? NumberText(*options.Length) : "9";
      labels.Title = "WMA of " + BaseName(source) + ", " + std::to_string(barCount) + " bars";
      WriteAll(chartPath, RenderChart(table.Dates, table.HasDates, *run.Host, labels));
    }
    CWriteOptions writing;
    writing.Threads = threads;
    writing.Progress = &progress;
    COutputFile out(outputPath);
    WriteTable(table.Dates, *run.Host, out, writing);
    out.Commit();
    progress.Clear();
    std::cerr << "wma-run: " << FormatSummary(*run.Host, run.ExecuteCalls) << '\n';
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
  } catch (const std::bad_alloc&) {
    return fail(OutOfMemory, "out of memory");
  } catch (const std::exception& e) {
    return fail(OtherFailure, std::string("failed: ") + e.what());
  } catch (...) {
    return fail(OtherFailure, "failed: an exception that is not a std::exception");
  }
}
