#!/usr/bin/env python3
"""Prints the README's table of wma-run figures, measured now.

Usage: benchmarks/runner_figures.py [BIN_DIR]   (default build/default/bin)

Runs wma_runner_benchmarks once (the floor of the runner's I/O, Execute and
the whole wma-run process, repetitions interleaved, medians) for the ratios,
then times wma-run over the same files from outside with farm-bench, which
also gives each run's peak resident memory, file against standard input.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

BARS = [1_000_000, 10_000_000]


def benchmark_medians(bin_dir):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--benchmark_out=" + out.name,
                        "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL)
        report = json.load(open(out.name))
    medians = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") == "median":
            medians[run["run_name"]] = run["real_time"] / 1e3  # milliseconds to seconds
    return medians


def median(medians, prefix):
    return next(seconds for name, seconds in medians.items() if name.startswith(prefix))


def farm_bench(command_a, command_b, runs):
    text = subprocess.run(["farm-bench", "-n", str(runs), "--timeout", "900", "--vs", command_b, "--"] + command_a,
                          check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in text.splitlines():
        found = re.match(r"\s*(A|B|A/B) (wall s|peak MiB|wall)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)", line)
        if found:
            figures[found.group(1) + " " + found.group(2)] = float(found.group(4))
    return figures


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin"
    runner = os.path.abspath(os.path.join(bin_dir, "wma-run"))
    medians = benchmark_medians(bin_dir)
    rows = {key: [] for key in ["size", "time", "peak", "stdin", "ratio", "single", "floor", "redirected", "piped"]}
    with tempfile.TemporaryDirectory() as folder:
        for bars in BARS:
            path = os.path.join(folder, "bars.csv")
            subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (bars, path)],
                           check=True)
            file_run = ["sh", "-c", "exec '%s' '%s' >/dev/null 2>&1" % (runner, path)]
            stdin_run = "sh -c \"exec '%s' - <'%s' >/dev/null 2>&1\"" % (runner, path)
            figures = farm_bench(file_run, stdin_run, 5 if bars > 1_000_000 else 11)
            n = str(bars)
            floor = median(medians, "IoFloor/%s/" % n)
            execute = median(medians, "Execute/%s/" % n)
            whole = median(medians, "WmaRun/%s/0/" % n)
            rows["size"].append("%.0f MB" % (os.path.getsize(path) / 1e6))
            rows["time"].append("%.2f s" % figures["A wall s"])
            rows["peak"].append("%.0f" % (figures["A peak MiB"] * 2**20 / bars))
            rows["stdin"].append("%.2f" % (1 / figures["A/B wall"]))
            rows["ratio"].append("**%.2f**" % (whole / (floor + execute)))
            rows["single"].append("**%.2f**" % (median(medians, "WmaRun/%s/1/" % n) / (floor + execute)))
            rows["floor"].append("%.2f + %.2f s" % (floor, execute))
            rows["redirected"].append("%.2f" % (median(medians, "WmaRun/%s/2/" % n) / whole))
            rows["piped"].append("%.2f" % (median(medians, "WmaRun/%s/3/" % n) / whole))
            os.remove(path)
    labels = {
        "size": "the file (Date,Open,High,Low,Close,Volume, 2-decimal prices)",
        "time": "wma-run, batch, wall time, median (farm-bench)",
        "peak": "peak resident memory, bytes a bar (farm-bench)",
        "stdin": "standard input (`- < file`) over the file, paired runs (farm-bench)",
        "ratio": "wma-run / (I/O floor + `Execute`), medians of one benchmark run (target 1.3)",
        "single": "the same, the table formatted on one thread (`--threads 1`)",
        "floor": "I/O floor + `Execute`, same run",
        "redirected": "standard input redirected from the file / the file, same run",
        "piped": "standard input through a pipe (`cat file |`) / the file, same run",
    }
    print("| | " + " | ".join("{:,} bars".format(bars) for bars in BARS) + " |")
    print("|---|" + "---|" * len(BARS))
    for key, label in labels.items():
        print("| " + label + " | " + " | ".join(rows[key]) + " |")


if __name__ == "__main__":
    main()
