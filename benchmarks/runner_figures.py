#!/usr/bin/env python3
"""Prints the README's table of wma-run figures, measured now.

Usage: benchmarks/runner_figures.py [BIN_DIR]   (default build/default/bin)

Runs the Paired benchmark of wma_runner_benchmarks once (the floor of the
runner's I/O, Execute and the whole wma-run process back to back in each
repetition, the medians of their ratios) and then times wma-run over the same
files from outside with farm-bench, which also gives each run's peak resident
memory, the file against standard input redirected from it.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

BARS = [1_000_000, 10_000_000]


def paired_medians(bin_dir):
    """The medians of the Paired benchmark's counters, by number of bars."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--benchmark_filter=Paired",
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"], check=True,
                       stdout=subprocess.DEVNULL)
        report = json.load(open(out.name))
    medians = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") == "median":
            medians[int(run["run_name"].split("/")[1])] = run
    return medians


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
    medians = paired_medians(bin_dir)
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in BARS:
            path = os.path.join(folder, "bars.csv")
            subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (bars, path)],
                           check=True)
            file_run = ["sh", "-c", "exec '%s' '%s' >/dev/null 2>&1" % (runner, path)]
            stdin_run = "sh -c \"exec '%s' - <'%s' >/dev/null 2>&1\"" % (runner, path)
            figures = farm_bench(file_run, stdin_run, 5 if bars > 1_000_000 else 11)
            paired = medians[bars]
            rows["size"].append("%.0f MB" % (os.path.getsize(path) / 1e6))
            rows["time"].append("%.2f s" % figures["A wall s"])
            rows["peak"].append("%.0f" % (figures["A peak MiB"] * 2**20 / bars))
            rows["stdin"].append("%.2f" % (1 / figures["A/B wall"]))
            rows["ratio"].append("**%.2f**" % paired["ratio"])
            rows["single"].append("**%.2f**" % paired["ratio_1_thread"])
            rows["parts"].append("%.2f s, %.2f + %.2f s" % (paired["wma_run_s"], paired["floor_s"], paired["execute_s"]))
            rows["redirected"].append("%.2f" % paired["stdin_redirected"])
            rows["piped"].append("%.2f" % paired["stdin_piped"])
            os.remove(path)
    print("| | " + " | ".join("{:,} bars".format(bars) for bars in BARS) + " |")
    print("|---|" + "---|" * len(BARS))
    for key, label in LABELS.items():
        print("| " + label + " | " + " | ".join(rows[key]) + " |")


LABELS = {
    "size": "the file",
    "time": "wma-run, wall time, median (farm-bench)",
    "peak": "peak resident memory, bytes a bar (farm-bench)",
    "stdin": "standard input redirected from the file (`- < file`) / the file, paired (farm-bench)",
    "ratio": "wma-run / (I/O floor + `Execute`), paired runs, median (target 1.3)",
    "single": "the same, the table formatted on one thread (`--threads 1`)",
    "parts": "wma-run; I/O floor + `Execute`, in those runs, medians",
    "redirected": "standard input redirected from the file / the file, paired runs, median",
    "piped": "standard input through a pipe (`cat file \\|`) / the file, paired runs, median",
}


if __name__ == "__main__":
    main()
