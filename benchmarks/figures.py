"""What the scripts that write docs/performance.md share: the page, their
command line, whole runs measured in interleaved rounds, the medians of a
Google Benchmark run, a table with a column for each number of bars, and
writing between the page's markers (between_markers.py)."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DOC = os.path.join(HERE, "..", "docs", "performance.md")


def figure_options(doc, bars, rounds=None):
    """The command line every figure script takes: BIN_DIR, --bars, --rounds and
    --print (the figures to standard output, the page left as it is). With
    rounds None, --rounds defaults to None and the script picks its own for
    each number of bars."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir", nargs="?", default="build/default/bin",
                        help="the default build's bin folder (default: %(default)s)")
    parser.add_argument("--bars", type=lambda text: [int(count) for count in text.split(",")], default=bars,
                        help="the numbers of bars, comma-separated (default: %s)" % ",".join(map(str, bars)))
    parser.add_argument("--rounds", type=int, default=rounds,
                        help="rounds of each measured run (default: %s)" % (rounds or "as the usage says"))
    parser.add_argument("--print", action="store_true", help="print the figures, leave docs/performance.md as it is")
    options = parser.parse_args()
    if (options.rounds is not None and options.rounds < 1) or any(count < 1 for count in options.bars):
        parser.error("--rounds and --bars take positive numbers")
    return options


def measure(command):
    """One run of command, its output discarded: (wall seconds, peak resident
    bytes), the peak the kernel's own count for that process (wait4). Exits
    the script, naming the command, when the run fails."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s: %s failed (wait status %d)" % (os.path.basename(sys.argv[0]), " ".join(command), status))
    return wall, usage.ru_maxrss * 1024  # Linux counts kilobytes


def interleaved(commands, rounds):
    """Each command run once a round, rounds times; the order turns each round
    (A B, then B A, ...) so that a drift of the machine's speed falls on all
    alike. For each command, its (wall, peak) of every round, in round order."""
    runs = [[] for _ in commands]
    for round_index in range(rounds):
        order = range(len(commands)) if round_index % 2 == 0 else reversed(range(len(commands)))
        for index in order:
            runs[index].append(measure(commands[index]))
    return runs


def median_ratio(numerators, denominators):
    """The median of the ratios of paired numbers: round by round, never the
    ratio of two medians, so that each ratio is of runs taken side by side."""
    return statistics.median(a / b for a, b in zip(numerators, denominators, strict=True))


def walls(runs):
    return [wall for wall, _ in runs]


def peaks(runs):
    return [peak for _, peak in runs]


def benchmark_medians(bin_dir, name):
    """The median runs of benchmark name (a regular expression) in wma_runner_benchmarks, by its argument."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--benchmark_filter=" + name,
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"], check=True,
                       stdout=subprocess.DEVNULL)
        report = json.load(open(out.name))
    return {int(run["run_name"].split("/")[1]): run for run in report["benchmarks"]
            if run.get("aggregate_name") == "median"}


def write_bars(bin_dir, bars, path):
    """A file of bars at path, as the benchmarks read them."""
    subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (bars, path)], check=True,
                   stdout=subprocess.DEVNULL)


def machine_note():
    """One line on what else the machine was doing: its load when measured."""
    return "Measured with a load average of %.1f on %d cores." % (os.getloadavg()[0], os.cpu_count())


def bars_table(bars, labels, rows):
    """Markdown lines: a column for each number of bars, a row for each label."""
    lines = ["| | " + " | ".join("{:,} bars".format(count) for count in bars) + " |", "|---|" + "---|" * len(bars)]
    for key, label in labels.items():
        lines.append("| " + label + " | " + " | ".join(rows[key]) + " |")
    return lines


def write_figures(marker, lines, options=None):
    """lines between the page's marker pair of that name; printed instead with --print."""
    if options is not None and options.print:
        print("\n".join(lines))
        return
    subprocess.run([os.path.join(HERE, "between_markers.py"), DOC, marker], input="\n".join(lines) + "\n",
                   text=True, check=True)
