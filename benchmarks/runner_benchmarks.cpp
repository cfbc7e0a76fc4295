// The runner's cost beside the floor of its I/O, all measured in one run so
// that their ratios hold on a noisy machine.
//
//   Paired/N     back to back, within each repetition: the I/O floor (read
//                the file of N bars in one go, parse every number with
//                from_chars, format the same table with to_chars into a
//                block handed to a sink that does nothing), one Execute
//                call over the N bars, and the whole wma-run process over
//                the file (table to /dev/null), with the file named, on one
//                thread (--threads 1), with standard input redirected from
//                the file and through a pipe; and the threaded I/O floor
//                (the file mapped, parsed and formatted on as many threads
//                as wma-run takes by default), which with Execute is the
//                threaded floor. Its counters: the times and their ratios.
//                (Peak memory is not measured here: a child started from
//                this large process inherits its peak figure;
//                runner_figures.py measures it from outside.)
//   ReadCsv/N, WriteTable/N   the runner's reader and writer in this process
//   LiveTicks/N  a live run of N bars, each arriving as 4 updates of the
//                forming bar with Execute after each (wma-run --ticks 4);
//                its counter: Execute calls a second
//
// Each is repeated, the repetitions of all interleaved at random, and the
// medians reported: this machine's speed drifts, and only figures taken side
// by side hold. After the run, the medians of the paired figures. Files of 1,000,000 and 10,000,000 bars (about 45 and
// 450 MB) are written to the temporary folder first and removed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "benchmarks/workload.h"
#include "loader/plugin_loader.h"
#include "sysfuncs/host_data.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/price_csv.h"
#include "tools/wma_run/output/table_writer.h"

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
    run = RunPlugin(LoadedExecute(), ReadPriceCsv(input).Bars, {});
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

using CClock = std::chrono::steady_clock;

double SecondsOf(const std::function<void()>& work) {
  const CClock::time_point start = CClock::now();
  work();
  return std::chrono::duration<double>(CClock::now() - start).count();
}

// A row of the file the benchmarks write, at at: its date text and its
// five numbers (Open, High, Low, Close, Volume), parsed as the floors parse
// them. Returns where the next row starts.
const char* ParseFloorRow(const char* at, const char* end, std::string_view& date, double (&numbers)[5]) {
  const char* const dateAt = at;
  while (*at != ',') ++at;
  date = std::string_view(dateAt, static_cast<std::size_t>(at - dateAt));
  for (double& number : numbers) at = std::from_chars(at + 1, end, number).ptr;
  return at + 1;
}

// The table's rows as the floors format them, into a block that goes
// nowhere whenever it fills.
class CFloorBlock {
 public:
  CFloorBlock() : Block_(1 << 20) {}
  ~CFloorBlock() { benchmark::DoNotOptimize(Block_.data()); }

  void Put(std::size_t bar, std::string_view date, double close, double wma) {
    if (Block_.size() - Used_ < 128) {
      benchmark::DoNotOptimize(Block_.data());
      Used_ = 0;
    }
    char* out = Block_.data() + Used_;
    out = std::to_chars(out, out + 20, bar).ptr;
    *out++ = ',';
    out = std::copy(date.begin(), date.end(), out);
    *out++ = ',';
    out = std::to_chars(out, out + MaxNumberText, close).ptr;
    *out++ = ',';
    out = std::to_chars(out, out + MaxNumberText, wma).ptr;
    *out++ = '\n';
    Used_ = static_cast<std::size_t>(out - Block_.data());
  }

 private:
  std::vector<char> Block_;
  std::size_t Used_ = 0;
};

// The floor of the runner's I/O over the file: its bytes in one read,
// every number parsed with from_chars, the same table formatted with
// to_chars into a block that goes nowhere.
void IoFloor(const std::string& path, const std::vector<double>& wma) {
  std::size_t size = 0;
  const std::unique_ptr<char[]> text = ReadWhole(path, size);
  CFloorBlock block;
  std::string_view date;
  double numbers[5];
  const char* at = std::find(text.get(), text.get() + size, '\n') + 1;
  const char* const end = text.get() + size;
  for (std::size_t bar = 0; at < end; ++bar) {
    at = ParseFloorRow(at, end, date, numbers);
    block.Put(bar, date, numbers[3], wma[bar]);
  }
}

// The floor of the runner's I/O on threads threads, as wma-run splits it:
// the file mapped, cut at line ends into one part a thread; each thread
// parses its rows' numbers with from_chars; then each formats its rows,
// with the averages in wma, with to_chars into a block that goes nowhere.
// Execute, one call on one thread by the host's contract, is timed apart.
void ThreadedIoFloor(const std::string& path, const std::vector<double>& wma, unsigned threads) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  const auto size = static_cast<std::size_t>(fs::file_size(path));
  void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (mapped == MAP_FAILED) std::abort();
  const char* const text = static_cast<const char*>(mapped);
  const char* const end = text + size;
  std::vector<const char*> cuts{std::find(text, end, '\n') + 1};
  for (unsigned part = 1; part < threads; ++part) {
    const char* const at = std::max(cuts.back(), text + size / threads * part);
    cuts.push_back(std::min(end, std::find(at, end, '\n') + 1));
  }
  cuts.push_back(end);
  struct CPart {
    std::vector<double> Closes;
    std::vector<std::string_view> Dates;
    std::size_t First = 0;  // the part's first bar
  };
  std::vector<CPart> parts(threads);
  const auto onThreads = [&](const std::function<void(unsigned)>& work) {
    std::vector<std::thread> running;
    for (unsigned part = 0; part < threads; ++part) running.emplace_back(work, part);
    for (std::thread& thread : running) thread.join();
  };
  onThreads([&](unsigned part) {
    CPart& mine = parts[part];
    mine.Closes.reserve(static_cast<std::size_t>(cuts[part + 1] - cuts[part]) / 32);
    std::string_view date;
    double numbers[5];
    for (const char* at = cuts[part]; at < cuts[part + 1];) {
      at = ParseFloorRow(at, end, date, numbers);
      mine.Dates.push_back(date);
      mine.Closes.push_back(numbers[3]);
    }
  });
  for (unsigned part = 1; part < threads; ++part)
    parts[part].First = parts[part - 1].First + parts[part - 1].Closes.size();
  onThreads([&](unsigned part) {
    const CPart& mine = parts[part];
    CFloorBlock block;
    for (std::size_t i = 0; i < mine.Closes.size(); ++i)
      block.Put(mine.First + i, mine.Dates[i], mine.Closes[i], wma[mine.First + i]);
  });
  munmap(mapped, size);
  close(descriptor);
}

// Runs command under /bin/sh; aborts unless it succeeds.
void RunCommand(const std::string& command) {
  const char* const argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) std::abort();
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

// One iteration runs, back to back, the floor, Execute (on a fresh data
// object made outside the timing) and the wma-run process in its four
// forms, so that each ratio compares runs made within seconds of each
// other; the medians of the ratios over the repetitions are reported.
void BM_Paired(benchmark::State& state) {
  const auto bars = static_cast<std::size_t>(state.range(0));
  const std::string& path = BarsFile(bars);
  const CRun& reference = FileRun(bars);
  const std::string runner = "exec '" + ExecutableDirectory() + "wma-run' ";
  const std::string quiet = " >/dev/null 2>&1";
  for (auto _ : state) {
    const double floor = SecondsOf([&] { IoFloor(path, reference.Host->Plots().front().Values); });
    const double threaded =
        SecondsOf([&] { ThreadedIoFloor(path, reference.Host->Plots().front().Values, DefaultWriteThreads()); });
    auto host = std::make_unique<CHostData>(reference.Host->Bars());
    const double execute = SecondsOf([&] { LoadedExecute()(host->Data()); });
    host.reset();
    // The run that follows a large free (the host's, the floors') takes
    // memory the system is still taking back, and runs slower for it: an
    // untimed run takes that place, so that every timed one follows a run
    // of wma-run.
    RunCommand(runner + "'" + path + "'" + quiet);
    const double file = SecondsOf([&] { RunCommand(runner + "'" + path + "'" + quiet); });
    const double single = SecondsOf([&] { RunCommand(runner + "--threads 1 '" + path + "'" + quiet); });
    const double redirected = SecondsOf([&] { RunCommand(runner + "- <'" + path + "'" + quiet); });
    const double piped = SecondsOf([&] { RunCommand("cat '" + path + "' | " + runner.substr(5) + "-" + quiet); });
    state.SetIterationTime(file);
    state.counters["floor_s"] = floor;
    state.counters["execute_s"] = execute;
    state.counters["wma_run_s"] = file;
    state.counters["ratio"] = file / (floor + execute);
    state.counters["threaded_floor_s"] = threaded;
    state.counters["ratio_threaded"] = file / (threaded + execute);
    state.counters["ratio_1_thread"] = single / (floor + execute);
    state.counters["stdin_redirected"] = redirected / file;
    state.counters["stdin_piped"] = piped / file;
  }
  // The threads the runs without --threads read and format on, and the
  // threaded I/O floor runs on.
  state.counters["threads"] = DefaultWriteThreads();
}

void BM_ReadCsv(benchmark::State& state) {
  const std::string& path = BarsFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    CFileSource input(path);
    CPriceTable table = ReadPriceCsv(input);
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
  const CPriceTable table = ReadPriceCsv(input);
  const CRun& run = FileRun(bars);
  for (auto _ : state) {
    CNullSink sink;
    WriteTable(table.Dates, *run.Host, sink);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LiveTicks(benchmark::State& state) {
  const std::vector<CBar> bars = BarsFromCloses(BenchmarkCloses(static_cast<std::size_t>(state.range(0))));
  CRunOptions options;
  options.Live = true;
  options.Ticks = 4;
  std::int64_t calls = 0;
  for (auto _ : state) calls += RunPlugin(LoadedExecute(), bars, options).ExecuteCalls;
  state.counters["execute_calls_per_s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}

void Register() {
  benchmark::RegisterBenchmark("LiveTicks", BM_LiveTicks)
      ->Arg(100000)
      ->Iterations(1)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
  for (std::int64_t bars : {1000000, 10000000}) {
    const int repetitions = bars > 1000000 ? 5 : 9;
    benchmark::RegisterBenchmark("Paired", BM_Paired)
        ->Arg(bars)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (auto [name, function] : {std::pair{"ReadCsv", BM_ReadCsv}, std::pair{"WriteTable", BM_WriteTable}}) {
      benchmark::RegisterBenchmark(name, function)
          ->Arg(bars)
          ->Iterations(1)
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The console report, then the medians of the paired figures.
class CRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          run.run_name.function_name == "Paired") {
        Medians_.emplace_back(run.run_name.args, run.counters);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [bars, counters] : Medians_) {
      const auto at = [&](const char* name) { return counters.at(name).value; };
      std::printf(
          "%s bars: wma-run %.3f s, floor %.3f s, Execute %.3f s; wma-run / (floor + Execute) %.2f, "
          "on one thread %.2f; standard input / file %.2f redirected, %.2f through a pipe; threaded I/O floor %.3f s "
          "on %.0f threads, wma-run / (threaded I/O floor + Execute) %.2f\n",
          bars.c_str(), at("wma_run_s"), at("floor_s"), at("execute_s"), at("ratio"), at("ratio_1_thread"),
          at("stdin_redirected"), at("stdin_piped"), at("threaded_floor_s"), at("threads"), at("ratio_threaded"));
    }
  }

 private:
  std::vector<std::pair<std::string, benchmark::UserCounters>> Medians_;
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
