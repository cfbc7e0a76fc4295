// The runner's cost beside the floor of its I/O, all measured in one run so
// that their ratios hold on a noisy machine.
//
//   IoFloor/N    read a file of N bars in one go, parse every number with
//                from_chars, format the same table with to_chars into a
//                block handed to a sink that does nothing
//   Execute/N    one Execute call over the N bars, only the call timed
//   WmaRun/N/F   the whole wma-run process over the file: F 0 names the
//                file, 1 names it and formats on one thread (--threads 1),
//                2 redirects standard input from it, 3 pipes it through
//                cat; the table goes to /dev/null. (Its peak
//                memory is not measured here: a child started from this
//                large process inherits its peak figure. runner_figures.py
//                measures it from outside.)
//   ReadCsv, WriteTable   the runner's reader and writer in this process
//
// Each is repeated, the repetitions of all interleaved at random, and the
// medians reported. After the run: wma-run over floor + Execute, and
// standard input over the file. Files of 1,000,000 and 10,000,000 bars (about 45 and 450 MB) are
// written to the temporary folder first and removed at the end.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"
#include "tools/wma_run/byte_source.h"
#include "tools/wma_run/number_text.h"
#include "tools/wma_run/price_csv.h"
#include "tools/wma_run/run.h"
#include "tools/wma_run/table_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

ExecuteFunction LoadedExecute() {
  static const CPlugin plugin(ExecutableDirectory() + PluginFileName());
  return plugin.Execute();
}

// Prices in cents as a file spells them: "52.07".
char* WriteCents(char* out, std::int64_t cents) {
  out = std::to_chars(out, out + 20, cents / 100).ptr;
  *out++ = '.';
  *out++ = static_cast<char>('0' + cents % 100 / 10);
  *out++ = static_cast<char>('0' + cents % 10);
  return out;
}

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path path = fs::temp_directory_path() / ("wma-runner-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Writes a file of daily bars Date,Open,High,Low,Close,Volume with
// 2-decimal prices on a random walk, the same for every run.
void WriteBarsFile(std::size_t bars, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "Date,Open,High,Low,Close,Volume\n";
  std::mt19937_64 random(11);
  std::uniform_int_distribution<int> step(-150, 150);
  std::uniform_int_distribution<int> spread(0, 80);
  std::int64_t close = 5000;
  std::vector<char> block;
  block.reserve(1 << 20);
  for (std::size_t bar = 0; bar < bars; ++bar) {
    close = std::max<std::int64_t>(100, close + step(random));
    const std::int64_t open = std::max<std::int64_t>(100, close + step(random) / 3);
    const std::int64_t high = std::max(open, close) + spread(random);
    const std::int64_t low = std::max<std::int64_t>(1, std::min(open, close) - spread(random));
    const std::size_t day = bar % (200 * 336);
    char row[128];
    const int dateLength =
        std::snprintf(row, sizeof row, "%04zu-%02zu-%02zu,", 1900 + day / 336, 1 + day / 28 % 12, 1 + day % 28);
    char* at = row + dateLength;
    for (std::int64_t cents : {open, high, low, close}) {
      at = WriteCents(at, cents);
      *at++ = ',';
    }
    at = std::to_chars(at, at + 20, 1000 + static_cast<std::int64_t>(random() % 9999000)).ptr;
    *at++ = '\n';
    block.insert(block.end(), row, at);
    if (block.size() > (1 << 20) - 128) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// The file of bars for this run, written on first use.
const std::string& BarsFile(std::size_t bars) {
  static std::map<std::size_t, std::string> files;
  std::string& path = files[bars];
  if (path.empty()) {
    path = (Folder() / ("bars-" + std::to_string(bars) + ".csv")).string();
    WriteBarsFile(bars, path);
  }
  return path;
}

// The plug-in's run over the file's bars, done once per file.
const CRun& FileRun(std::size_t bars) {
  static std::map<std::size_t, CRun> runs;
  CRun& run = runs[bars];
  if (!run.Host) {
    CFileSource input(BarsFile(bars));
    run = RunPlugin(LoadedExecute(), ReadPriceCsv(input, "bench.csv").Bars, {});
  }
  return run;
}

// The file's bytes in one read, into memory that nothing writes before.
std::unique_ptr<char[]> ReadWhole(const std::string& path, std::size_t& size) {
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  size = static_cast<std::size_t>(fs::file_size(path));
  std::unique_ptr<char[]> text(new char[size]);
  if (std::fread(text.get(), 1, size, file) != size) std::abort();
  std::fclose(file);
  return text;
}

void BM_IoFloor(benchmark::State& state) {
  const auto bars = static_cast<std::size_t>(state.range(0));
  const std::string& path = BarsFile(bars);
  const std::vector<double>& wma = FileRun(bars).Host->Plots().front().Values;
  std::vector<double> numbers(5);
  for (auto _ : state) {
    std::size_t size = 0;
    const std::unique_ptr<char[]> text = ReadWhole(path, size);
    std::vector<char> block(1 << 20);
    std::size_t used = 0;
    const char* at = std::find(text.get(), text.get() + size, '\n') + 1;
    const char* const end = text.get() + size;
    for (std::size_t bar = 0; at < end; ++bar) {
      const char* const date = at;
      while (*at != ',') ++at;
      const std::string_view dateText(date, static_cast<std::size_t>(at - date));
      for (double& number : numbers) {
        const auto result = std::from_chars(at + 1, end, number);
        at = result.ptr;
      }
      ++at;
      if (block.size() - used < 128) {
        benchmark::DoNotOptimize(block.data());
        used = 0;
      }
      char* out = block.data() + used;
      out = std::to_chars(out, out + 20, bar).ptr;
      *out++ = ',';
      out = std::copy(dateText.begin(), dateText.end(), out);
      *out++ = ',';
      out = std::to_chars(out, out + MaxNumberText, numbers[3]).ptr;
      *out++ = ',';
      out = std::to_chars(out, out + MaxNumberText, wma[bar]).ptr;
      *out++ = '\n';
      used = static_cast<std::size_t>(out - block.data());
    }
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Execute(benchmark::State& state) {
  const auto bars = static_cast<std::size_t>(state.range(0));
  const std::vector<CBar>& history = FileRun(bars).Host->Bars();
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<CHostData>(history);
    state.ResumeTiming();
    LoadedExecute()(host->Data());
    state.PauseTiming();
    benchmark::DoNotOptimize(host->Plots().front().Values.back());
    host.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Runs command under /bin/sh; aborts unless it succeeds.
void RunCommand(const std::string& command) {
  const char* const argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

void BM_WmaRun(benchmark::State& state) {
  const auto bars = static_cast<std::size_t>(state.range(0));
  const std::string& path = BarsFile(bars);
  const std::string runner = ExecutableDirectory() + "wma-run";
  const std::string commands[] = {"exec '" + runner + "' '" + path + "' >/dev/null 2>&1",
                                  "exec '" + runner + "' --threads 1 '" + path + "' >/dev/null 2>&1",
                                  "exec '" + runner + "' - <'" + path + "' >/dev/null 2>&1",
                                  "cat '" + path + "' | '" + runner + "' - >/dev/null 2>&1"};
  const std::string& command = commands[state.range(1)];
  for (auto _ : state) RunCommand(command);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadCsv(benchmark::State& state) {
  const std::string& path = BarsFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CFileSource input(path);
    CPriceTable table = ReadPriceCsv(input, "bench.csv");
    benchmark::DoNotOptimize(table.Bars.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

class CNullSink : public CByteSink {
 public:
  void Write(const char* data, std::size_t) override { benchmark::DoNotOptimize(data); }
};

void BM_WriteTable(benchmark::State& state) {
  const auto bars = static_cast<std::size_t>(state.range(0));
  CFileSource input(BarsFile(bars));
  const CPriceTable table = ReadPriceCsv(input, "bench.csv");
  const CRun& run = FileRun(bars);
  for (auto _ : state) {
    CNullSink sink;
    WriteTable(table.Dates, *run.Host, sink);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Register() {
  for (std::int64_t bars : {1000000, 10000000}) {
    const int repetitions = bars > 1000000 ? 5 : 9;
    const auto add = [&](const char* name, void (*function)(benchmark::State&)) {
      return benchmark::RegisterBenchmark(name, function)
          ->Iterations(1)
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    };
    add("IoFloor", BM_IoFloor)->Arg(bars);
    add("Execute", BM_Execute)->Arg(bars);
    add("WmaRun", BM_WmaRun)->ArgsProduct({{bars}, {0, 1, 2, 3}});
    add("ReadCsv", BM_ReadCsv)->Arg(bars);
    add("WriteTable", BM_WriteTable)->Arg(bars);
  }
}

// The console report, then the ratios of the medians.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        Seconds_[run.run_name.str()] = run.GetAdjustedRealTime() / 1e3;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* bars : {"1000000", "10000000"}) {
      const std::string n = bars;
      const double floor = Find("IoFloor/" + n + "/");
      const double execute = Find("Execute/" + n + "/");
      const double file = Find("WmaRun/" + n + "/0/");
      const double oneThread = Find("WmaRun/" + n + "/1/");
      if (floor > 0 && execute > 0 && file > 0 && oneThread > 0) {
        std::printf("%s bars: wma-run %.3f s (one thread %.3f s) / (floor %.3f s + Execute %.3f s) = %.2f (%.2f)\n",
                    bars, file, oneThread, floor, execute, file / (floor + execute), oneThread / (floor + execute));
      }
      const double redirected = Find("WmaRun/" + n + "/2/");
      const double piped = Find("WmaRun/" + n + "/3/");
      if (file > 0 && redirected > 0 && piped > 0) {
        std::printf("%s bars: standard input / file %.2f redirected, %.2f through a pipe\n", bars, redirected / file,
                    piped / file);
      }
    }
  }

 private:
  // The median time of the benchmark whose name starts with prefix, in
  // seconds; 0 when there is none.
  double Find(const std::string& prefix) const {
    for (const auto& [name, seconds] : Seconds_) {
      if (name.rfind(prefix, 0) == 0) return seconds;
    }
    return 0.0;
  }

  std::map<std::string, double> Seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // --write-bars=N:PATH writes the benchmarks' file of N bars to PATH, for
  // measuring wma-run from outside (runner_figures.py), and does nothing else.
  const std::string writeBars = "--write-bars=";
  if (argc == 2 && std::string(argv[1]).rfind(writeBars, 0) == 0) {
    const std::string spec = argv[1] + writeBars.size();
    const std::size_t colon = spec.find(':');
    WriteBarsFile(std::stoul(spec.substr(0, colon)), spec.substr(colon + 1));
    return 0;
  }
  // Repetitions of every benchmark interleaved at random, so that a slow
  // spell of the machine falls on all of them alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  CRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(Folder(), ignored);
  return 0;
}
