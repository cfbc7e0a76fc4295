// wma-run: runs the WMA plug-in over price bars from a CSV file, as a
// charting host would, and prints what it plotted.
//
// Exit codes: 0 done, 1 bad data or a file that cannot be read or written,
// 2 bad usage, 3 a plug-in that cannot be loaded, 4 an exception that
// escaped Execute.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "loader/plugin_loader.h"
#include "tools/wma_run/chart.h"
#include "tools/wma_run/console.h"
#include "tools/wma_run/number_text.h"
#include "tools/wma_run/price_csv.h"
#include "tools/wma_run/run.h"

#ifndef WMA_VERSION
// Used only when the build defines no WMA_VERSION. main joins it to a std::string for --version,
// so a build's own definition has to be text too, quotes included.
#define WMA_VERSION "unknown"
#endif

namespace {

// Scripts see these values as the process's exit status, and the --help footer in main spells them
// out again, so change both together.
enum ExitCode { Done = 0, BadData = 1, BadUsage = 2, BadPlugin = 3, PluginThrew = 4 };

// Thrown by ParseLength and ParseStartBar for an option value that CLI11 took as plain text but
// that does not parse; main turns it into exit code 2 and a pointer to --help.
class CUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// std::from_chars takes nan, inf and -inf and ignores the locale, but refuses a leading plus, so
// one is dropped first: "+2.5" gives 2.5.
double ParseLength(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing end with the end of the text refuses trailing characters: "9x" parses as 9 but stops
  // at the x. A value too large for a double, such as 1e999, comes back as an error and is refused
  // too.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw CUsageError("--length: '" + text + "' is not a number");
  }
  return value;
}

// The whole text must be one decimal integer: "12.5" stops at the point and is refused, and
// 2147483648 is out of range. Unlike ParseLength, it accepts no leading plus.
std::int32_t ParseStartBar(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw CUsageError("--start-bar: '" + text + "' is not a whole number between -2147483648 and 2147483647");
  }
  return value;
}

std::string ReadAll(const std::string& path) {
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CInputError(path + ": cannot open the file for reading");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw CInputError(path + ": cannot read the file");
  return text;
}

// Replaces what the file held. Buffered bytes may reach the file only on close, so the stream is
// checked again after it; otherwise a full disk could go unnoticed.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw CInputError(path + ": cannot open the file for writing");
  out << text;
  out.close();
  if (!out) throw CInputError(path + ": cannot write the file");
}

// Cuts at the last slash of either kind: "data/eur.csv" gives "eur.csv". A name without one, such
// as "<stdin>", comes back whole.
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
  // Length and start bar stay text here, so that the parsers above decide what is valid and word
  // the errors.
  std::string lengthText;
  std::string startBarText = "0";
  bool live = false;
  std::string pluginPath;
  std::string outputPath;
  std::string chartPath;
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
  app.set_version_flag("--version", std::string("wma-run ") + WMA_VERSION);
  // Options start with - or -- everywhere, so that /path/to/bars.csv is a
  // path on Windows too.
  app.allow_windows_style_options(false);
  app.footer("Exit codes: 0 done, 1 bad data, 2 bad usage, 3 plug-in not loadable, 4 exception from Execute.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests are ParseErrors too in CLI11, so they are caught before the
    // general handler, which would make them exit with 2.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Prints the message; CLI11's own exit code is dropped in favour of BadUsage.
    app.exit(e);
    return BadUsage;
  }

  try {
    CRunOptions options;
    // Length stays empty unless the option was given, so the plug-in's default applies.
    if (app.count("--length") > 0) options.Length = ParseLength(lengthText);
    options.StartBar = ParseStartBar(startBarText);
    options.Live = live;

    const std::string source = barsPath == "-" ? "<stdin>" : barsPath;
    // The bars are read before the plug-in is loaded, so bad data is reported first when both are
    // at fault.
    const CPriceTable table = ReadPriceCsv(ReadAll(barsPath), source);

    // Declared before run, so the plug-in object is destroyed after it.
    const CPlugin plugin(pluginPath.empty() ? ExecutableDirectory() + PluginFileName() : pluginPath);
    const CRun run = RunPlugin(plugin.Execute(), table.Bars, options);

    const std::string result = FormatTable(table, *run.Host);
    // The chart is written before the table, so a chart that fails leaves no table behind.
    if (!chartPath.empty()) {
      CChartLabels labels;
      // Tests whether a length was given, not its value: --length 0 is labelled 0. The "9" repeats
      // the plug-in's default and must follow it.
      labels.LengthText = options.Length ? NumberText(*options.Length) : "9";
      labels.Title = "WMA of " + BaseName(source) + ", " + std::to_string(table.Bars.size()) + " bars";
      WriteAll(chartPath, RenderChart(table, *run.Host, labels));
    }
    if (outputPath.empty()) {
      // Flushed here so that a failed write shows in the check below.
      std::cout << result << std::flush;
      if (!std::cout) throw CInputError("standard output: cannot write the table");
    } else {
      WriteAll(outputPath, result);
    }
    // Goes to standard error, so that the table on standard output can be piped on.
    std::cerr << "wma-run: " << FormatSummary(*run.Host, run.ExecuteCalls) << '\n';
    return Done;
  } catch (const CUsageError& e) {
    std::cerr << "wma-run: " << e.what() << "\nRun with --help for more information.\n";
    return BadUsage;
  } catch (const CInputError& e) {
    std::cerr << "wma-run: " << e.what() << '\n';
    return BadData;
  } catch (const CPluginLoadError& e) {
    std::cerr << "wma-run: " << e.what() << '\n';
    return BadPlugin;
  } catch (const CPluginFailure& e) {
    std::cerr << "wma-run: the plug-in's Execute threw: " << e.what() << '\n';
    return PluginThrew;
  } catch (const std::bad_alloc&) {
    std::cerr << "wma-run: out of memory\n";
    return BadData;
  }
}
