#!/usr/bin/env python3
"""Writes the table of wma-run figures into docs/performance.md, between its
"runner" markers, measured now.

Usage: benchmarks/runner_figures.py [BIN_DIR]   (default build/default/bin)

Needs wma_runner_benchmarks (the default build with Google Benchmark) and
farm-bench, which measures peak resident memory from outside the process;
farm-bench is not installed by this project or on CI, and without it the
script says so and changes nothing.

Runs the Paired benchmark of wma_runner_benchmarks once (the floor of the
runner's I/O, Execute and the whole wma-run process back to back in each
repetition, the medians of their ratios), then wma-run over the same files
under farm-bench for its peak memory. Every ratio comes from the paired
runs alone, so no two rows give one ratio twice.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from figures import bars_table, benchmark_medians, write_figures

BARS = [1_000_000, 10_000_000]


def peak_mib(command, runs):
    """The median peak resident memory of command, in MiB, from farm-bench."""
    text = subprocess.run(["farm-bench", "-n", str(runs), "--timeout", "900", "--"] + command,
                          check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        found = re.match(r"\s*A peak MiB\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)", line)
        if found:
            return float(found.group(2))
    raise RuntimeError("farm-bench gave no peak memory:\n" + text)


def main():
    if shutil.which("farm-bench") is None:
        sys.exit("runner_figures.py needs farm-bench for the peak memory, and it is not installed here; "
                 "docs/performance.md is left as it is")
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin"
    runner = os.path.abspath(os.path.join(bin_dir, "wma-run"))
    medians = benchmark_medians(bin_dir, "Paired")
    threads = int(medians[BARS[0]]["threads"])
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in BARS:
            path = os.path.join(folder, "bars.csv")
            subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (bars, path)],
                           check=True)
            peak = peak_mib(["sh", "-c", "exec '%s' '%s' >/dev/null 2>&1" % (runner, path)],
                            5 if bars > 1_000_000 else 11)
            paired = medians[bars]
            rows["size"].append("%.0f MB" % (os.path.getsize(path) / 1e6))
            rows["peak"].append("%.0f" % (peak * 2**20 / bars))
            rows["ratio"].append("**%.2f**" % paired["ratio"])
            rows["single"].append("%.2f" % paired["ratio_1_thread"])
            rows["parts"].append("%.2f s; %.2f + %.2f s" % (paired["wma_run_s"], paired["floor_s"], paired["execute_s"]))
            rows["redirected"].append("%.2f" % paired["stdin_redirected"])
            rows["piped"].append("%.2f" % paired["stdin_piped"])
            os.remove(path)
    labels = {key: label.format(threads=threads) for key, label in LABELS.items()}
    lines = bars_table(BARS, labels, rows)
    lines += ["", "wma-run formats the table on %d threads here (its default: the machine's cores, at most 4); "
              "the floor and `Execute` run on one." % threads]
    write_figures("runner", lines)


LABELS = {
    "size": "the file",
    "peak": "peak resident memory of wma-run, bytes a bar (farm-bench)",
    "ratio": "wma-run on {threads} threads / (I/O floor + `Execute`, one thread), median (target 1.3)",
    "single": "wma-run on 1 thread (`--threads 1`) / (I/O floor + `Execute`, one thread), median",
    "parts": "wma-run on {threads} threads; I/O floor + `Execute`, medians",
    "redirected": "standard input redirected from the file (`- < file`) / the file, both on {threads} threads, median",
    "piped": "standard input through a pipe (`cat file \\|`) / the file, both on {threads} threads, median",
}


if __name__ == "__main__":
    main()
