#include "tools/wma_run/command/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>

#include "loader/plugin_loader.h"
#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/input/timestamps.h"
#include "tools/wma_run/output/output_file.h"
#include "tools/wma_run/output/table_writer.h"
#include "tools/wma_run/system/files.h"

#ifndef WMA_VERSION
#define WMA_VERSION "unknown"
#endif

namespace {

constexpr unsigned MaxThreads = 64;

// text as a number of type T under the rule every number follows
// (one leading plus allowed, never two signs); none when it is anything
// else. error tells why from_chars gave none (out of range, say).
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return ReadNumber(first, last, value);
}
// Reads the longest number the text starts with, in base 10, and returns where it stopped: "12x"
// gives 12 with the end at the x, which the caller has to check.
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  // from_chars reads no minus sign into an unsigned type, yet minus zero
  // is zero, the least of such a range.
  if constexpr (std::is_unsigned_v<T>) {
    // Two characters at least, so that a lone minus is left to from_chars, which refuses it. "-0"
    // and "-00" are read as 0; "-5" goes on to from_chars and fails for an unsigned type.
    if (last - first >= 2 && *first == '-' && std::all_of(first + 1, last, [](char c) { return c == '0'; })) {
      value = 0;
      return {last, std::errc()};
    }
  }
  return std::from_chars(first, last, value);
}

template <class T>
std::optional<T> OptionNumber(const std::string& text, std::errc* error = nullptr) {
  const std::string_view digits = WithoutPlusSign(text);
  T value{};
  const auto [end, why] = FromChars(digits.data(), digits.data() + digits.size(), value);
  // Stored before the checks below, so a caller that gets none can still tell a number out of
  // range from text that is no number.
  if (error != nullptr) *error = why;
  // The number has to reach the end of the text: as a whole number "1.5" reads as 1 and stops at
  // the point, and would pass as 1 without this test.
  if (digits.empty() || why != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

double ParseLength(const std::string& text) {
  std::errc error{};
  const std::optional<double> value = OptionNumber<double>(text, &error);
  // Asked first, since a number out of range also comes back as none and would be reported as not
  // a number.
  if (error == std::errc::result_out_of_range) {
    throw CUsageError("--length: '" + Printable(text) + "' is out of the range of a double");
  }
  if (!value) throw CUsageError("--length: '" + Printable(text) + "' is not a number");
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

std::int64_t ParseBarInterval(const std::string& text) {
  const std::optional<std::int64_t> interval = ParseDuration(text);
  if (!interval) {
    throw CUsageError("--bar-interval: '" + Printable(text) +
                      "' is not a duration: a whole number from 1, then ms, s, m, h or d, of at most " +
                      std::to_string(std::numeric_limits<std::int64_t>::max()) + " nanoseconds");
  }
  return *interval;
}

// The value of an option that takes a whole number from least to most.
template <class T>
T ParseCount(const char* option, const std::string& text, T least, T most = std::numeric_limits<T>::max()) {
  // A number too large for T gives none instead of wrapping round, so it is refused like one
  // outside the range. Both least and most are themselves allowed.
  const std::optional<T> value = OptionNumber<T>(text);
  if (!value || *value < least || *value > most) {
    throw CUsageError(std::string(option) + ": '" + Printable(text) + "' is not a whole number from " +
                      std::to_string(least) + " to " + std::to_string(most));
  }
  return *value;
}

CTableFormat ParseFormat(const std::string& text) {
  CTableFormat format{};
  if (!TableFormatNamed(text, format)) {
    throw CUsageError("--format: '" + Printable(text) + "' is not a format of the table; give " + TableFormatNames());
  }
  return format;
}

// The chart's window from whichever of its options was given (CLI11 lets
// one at most through).
CChartWindow ParseWindow(const CLI::App& app, const std::string& lastText, const std::vector<std::string>& bars,
                         const std::vector<std::string>& dates) {
  CChartWindow window;
  if (app.count("--chart-last") > 0) {
    window.Kind = CChartWindow::CKind::LastBars;
    window.Option = "--chart-last";
    window.LastBars = ParseCount<std::uint64_t>("--chart-last", lastText, 0);
  } else if (app.count("--chart-bars") > 0) {
    window.Kind = CChartWindow::CKind::BarNumbers;
    window.Option = "--chart-bars";
    // The two numbers are converted apart, without a look at their order: 9 and 3 both pass here
    // and are left to CheckWindow. at(1) finds a value because expected(2) makes CLI11 refuse any
    // other number of them.
    window.FirstBar = ParseCount<std::uint64_t>("--chart-bars", bars.at(0), 0);
    window.LastBar = ParseCount<std::uint64_t>("--chart-bars", bars.at(1), 0);
  } else if (app.count("--chart-dates") > 0) {
    window.Kind = CChartWindow::CKind::Dates;
    window.Option = "--chart-dates";
    window.FirstDate = dates.at(0);
    window.LastDate = dates.at(1);
  }
  CheckWindow(window);
  return window;
}

// Refuses, before anything is read, a table and a chart that would replace
// or mix with each other: both on standard output ("-", or a name for the
// file standard output writes to), or both naming one file after links;
// but the null device, which keeps nothing, takes both.
void CheckOutputsApart(const CCommandOptions& options) {
  if (options.ChartPath.empty()) return;
  // The table goes to standard output unless -o names a file; the chart
  // may take standard output only when the table does not.
  const bool tableToStandardOutput = options.OutputPath.empty() || options.OutputPath == StandardOutputName;
  const bool chartToStandardOutput = options.ChartPath == StandardOutputName;
  if (chartToStandardOutput && tableToStandardOutput) {
    throw CUsageError("--chart: '-' is standard output, where the table goes; name a file for the table with -o");
  }
  if (chartToStandardOutput) {
    if (NamesStandardOutput(options.OutputPath)) {
      throw CUsageError("-o: '" + Printable(options.OutputPath) + "' is standard output, where the chart goes");
    }
    // Ends here because "-" stands for a stream and is not a file name that the comparisons below
    // could use.
    return;
  }
  const std::string chart = "'" + Printable(options.ChartPath) + "'";
  if (tableToStandardOutput && NamesStandardOutput(options.ChartPath)) {
    throw CUsageError("--chart: " + chart + " is standard output, where the table goes");
  }
  // Both outputs are names here. Two spellings of one file would have one output replace the
  // other, so the files are compared and not the texts; the exception needs both names to be the
  // null device.
  if (!tableToStandardOutput && NamesSameFile(options.OutputPath, options.ChartPath) &&
      !(IsNullDevice(options.OutputPath) && IsNullDevice(options.ChartPath))) {
    throw CUsageError("-o and --chart name the same file, " + chart);
  }
}

// How often option is given in arguments (the program's name first), as
// "--name", "--name=VALUE" or, for a short name, "-nVALUE"; none after "--".
std::size_t TimesGiven(const CLI::Option& option, const std::vector<std::string>& arguments) {
  std::size_t times = 0;
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    const std::string& argument = arguments[i];
    for (const std::string& name : option.get_lnames()) {
      const std::string spelled = "--" + name;
      if (argument == spelled || argument.rfind(spelled + "=", 0) == 0) ++times;
    }
    for (const std::string& name : option.get_snames()) {
      if (argument.rfind("-" + name, 0) == 0) ++times;
    }
  }
  return times;
}

// The message for CLI11's refusal of the values of one option: given more
// than once, or without all its values (at the end of the line, or before
// what reads as another option). CLI11 counts values, not options, and
// names the option first ("NAME: ..."); its own text stands when no option
// of app is so named.
std::string MismatchMessage(const CLI::App& app, const std::vector<std::string>& arguments,
                            const std::string& refusal) {
  for (const CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (refusal.rfind(name + ":", 0) != 0) continue;
    const std::size_t times = TimesGiven(*option, arguments);
    if (times > 1) {
      return name + " is given " + (times == 2 ? std::string("twice") : std::to_string(times) + " times") +
             "; give it once";
    }
    const int values = option->get_items_expected_min();
    return name + " needs " + (values == 1 ? std::string("a value") : std::to_string(values) + " values") + " (" +
           option->get_option_text() + ")";
  }
  return refusal;
}

// A file option given with an empty name names no file.
void RequireName(const CLI::App& app, const char* option, const std::string& name) {
  // The count matters because an empty path also stands for an absent option: without this test,
  // -o with an empty name would quietly write to standard output.
  if (app.count(option) > 0 && name.empty()) throw CUsageError(std::string(option) + ": the file name is empty");
}

}  // namespace

std::optional<int> ParseCommandLine(const std::vector<std::string>& arguments, CCommandOptions& options) {
  CLI::App app{
      "Runs a formula plug-in over price bars, as a charting host does, and prints the\n"
      "closes and every plotted line as a table (CSV, or JSON lines with --format jsonl).",
      "wma-run"};
  std::string lengthText;
  std::string startBarText = "0";
  std::string threadsText;
  std::string ticksText;
  std::string liveFromText;
  std::string barIntervalText;
  std::string formatText;
  app.add_option("BARS", options.BarsPath, "CSV file of price bars with a header line (- reads standard input)")
      ->required();
  app.add_option("--length", lengthText,
                 "hand X to the plug-in as its first input (any real number, nan, inf, -inf);\n"
                 "without it, the plug-in uses its own default")
      ->option_text("X");
  app.add_option("--start-bar", startBarText, "the host's current bar before the first call (default 0)")
      ->option_text("N");
  app.add_flag("--live", options.Run.Live,
               "add one bar, call Execute, add the next, ..., as a host does while bars arrive;\n"
               "without it, one call over all bars");
  CLI::Option* const ticks = app.add_option("--ticks", ticksText,
                 "live, each bar arriving as N updates of the forming bar, Execute after every one:\n"
                 "the open, the first extreme, the second, steps to the close (implies --live)")
      ->option_text("N");
  app.add_option("--live-from", liveFromText,
                 "one call over the first K bars, as a host loads the history, then the rest live\n"
                 "(implies --live)")
      ->option_text("K");
  app.add_option("--bar-interval", barIntervalText,
                 "the rows are trades (a time, Price or Close, Size or Volume): build bars of DURATION\n"
                 "from them first (a whole number, then ms, s, m, h or d); the table adds each bar's\n"
                 "open, high, low and volume")
      ->option_text("DURATION")
      ->excludes(ticks);
  const std::string suffix = PluginSuffix();
  app.add_option("--plugin", options.PluginPath,
                 "the plug-in to load (default: " + PluginFileName() +
                     " beside wma-run); a NAME without a folder is looked for\n"
                     "as NAME, then NAME" + suffix + ", in the current folder, then as NAME" + suffix +
                     " beside wma-run")
      ->option_text("PATH");
  app.add_option("-o", options.OutputPath, "write the table to FILE instead of standard output")->option_text("FILE");
  app.add_option("--format", formatText,
                 "the table as csv (the default) or jsonl: JSON lines, one object a bar, keyed by\n"
                 "the CSV's column names")
      ->option_text("NAME");
  app.add_option("--chart", options.ChartPath, "write an SVG chart of the closes and every plotted line")
      ->option_text("FILE");
  std::string lastText;
  std::vector<std::string> windowBars;
  std::vector<std::string> windowDates;
  CLI::Option* const last =
      app.add_option("--chart-last", lastText, "chart only the last N bars (the table keeps every bar)")
          ->option_text("N")
          ->needs("--chart");
  CLI::Option* const bars =
      app.add_option("--chart-bars", windowBars, "chart only bars FIRST to LAST, numbered as in the table's bar column")
          ->expected(2)
          ->option_text("FIRST LAST")
          ->needs("--chart")
          ->excludes(last);
  app.add_option("--chart-dates", windowDates,
                 "chart only the bars from the first dated FIRST to the last dated LAST, dates as the\n"
                 "table spells them (\"DATE TIME\" when the file has both)")
      ->expected(2)
      ->option_text("FIRST LAST")
      ->needs("--chart")
      ->excludes(last)
      ->excludes(bars);
  app.add_flag("--follow", options.Follow,
               "follow BARS as it grows: its rows so far in one call, then each row appended (or\n"
               "sent down a pipe) an update of the bar of its time, Execute after it, the table a\n"
               "stream of lines with a last column state (forming, closed)")
;
  app.add_option("--threads", threadsText,
                 "threads that read the bars and format the table, 1 to " + std::to_string(MaxThreads) +
                     "; the table is the same\n"
                     "whatever the number (default: the CPUs this process may run on, at most " +
                     std::to_string(MostDefaultThreads) + ")")
      ->option_text("N");
  app.set_version_flag("--version", std::string("wma-run ") + WMA_VERSION);
  // Options start with - or -- everywhere, so that /path/to/bars.csv is a
  // path on Windows too.
  app.allow_windows_style_options(false);
  app.footer(
      "Exit codes: 0 done, 1 bad data or unreadable input, 2 bad usage, 3 plug-in not loadable,\n"
      "4 exception from Execute, 5 output not writable, 6 out of memory, 7 any other failure.");

  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // BARS missing is reported after the values are checked: an option whose
  // value was left out takes BARS as its value, and that is the fault to name.
  std::string missingBars;
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ArgumentMismatch& e) {
    throw CUsageError(MismatchMessage(app, arguments, e.what()));
  } catch (const CLI::RequiredError& e) {
    // Every value is in place by then (CLI11 checks what is required last).
    missingBars = e.what();
  } catch (const CLI::ParseError& e) {
    throw CUsageError(e.what());
  }

  RequireName(app, "BARS", options.BarsPath);
  RequireName(app, "-o", options.OutputPath);
  RequireName(app, "--chart", options.ChartPath);
  RequireName(app, "--plugin", options.PluginPath);
  if (app.count("--length") > 0) options.Run.Length = ParseLength(lengthText);
  options.Run.StartBar = ParseStartBar(startBarText);
  if (app.count("--ticks") > 0) {
    options.Run.Ticks = ParseCount<unsigned>("--ticks", ticksText, 1);
    options.Run.Live = true;
  }
  if (app.count("--live-from") > 0) {
    options.Run.HistoryBars = ParseCount<std::size_t>("--live-from", liveFromText, 0);
    options.Run.Live = true;
  }
  if (app.count("--bar-interval") > 0) options.BarInterval = ParseBarInterval(barIntervalText);
  options.Threads = app.count("--threads") > 0 ? ParseCount<unsigned>("--threads", threadsText, 1, MaxThreads)
                                               : DefaultWriteThreads();
  if (app.count("--format") > 0) options.Format = ParseFormat(formatText);
  options.ChartWindow = ParseWindow(app, lastText, windowBars, windowDates);
  if (!missingBars.empty()) throw CUsageError(missingBars);
  // Not yet with --follow: the options that would change which calls a
  // followed run makes, and the chart.
  for (const char* other : {"--live", "--ticks", "--live-from", "--start-bar", "--chart"}) {
    if (options.Follow && app.count(other) > 0) throw CUsageError(std::string("--follow excludes ") + other);
  }
  CheckOutputsApart(options);
  // The table would replace the file it follows.
  if (options.Follow && !options.OutputPath.empty() && options.OutputPath != StandardOutputName &&
      options.BarsPath != "-" && NamesSameFile(options.OutputPath, options.BarsPath) && !IsNullDevice(options.BarsPath)) {
    throw CUsageError("-o: '" + Printable(options.OutputPath) + "' is the file --follow follows");
  }
  return std::nullopt;
}
