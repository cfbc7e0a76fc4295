#!/usr/bin/env python3
"""Writes the table of wma-run figures into docs/performance.md, between its
"runner" markers, measured now.

Usage: benchmarks/runner_figures.py [BIN_DIR] [--bars N,N] [--rounds R] [--print]
(default build/default/bin, 1,000,000 and 10,000,000 bars, 11 rounds on the
smaller file and 5 on the larger)

Needs wma_runner_benchmarks (the default build with Google Benchmark) and
nothing else.

Runs the Paired benchmark of wma_runner_benchmarks once (the floor of the
runner's I/O on one thread and on wma-run's threads, Execute and the whole wma-run process back to back in each
repetition, the medians of their ratios), then wma-run over the same files,
round after round, for its peak resident memory: the median of the
kernel's own count for each run (wait4). Every ratio comes from the paired
runs alone, so no two rows give one ratio twice. The Paired benchmark knows
1,000,000 and 10,000,000 bars; --bars picks among them.
"""
import os
import statistics
import tempfile

from figures import (bars_table, benchmark_medians, figure_options, interleaved, machine_note, peaks, write_bars,
                     write_figures)

BARS = [1_000_000, 10_000_000]


def main():
    options = figure_options(__doc__, BARS)
    unknown = [count for count in options.bars if count not in BARS]
    if unknown:
        raise SystemExit("runner_figures.py: the Paired benchmark has no run of %s bars; it knows %s" %
                         (",".join(map(str, unknown)), ",".join(map(str, BARS))))
    runner = os.path.abspath(os.path.join(options.bin_dir, "wma-run"))
    medians = benchmark_medians(options.bin_dir, "^Paired/(%s)/" % "|".join(map(str, options.bars)))
    threads = int(medians[options.bars[0]]["threads"])
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in options.bars:
            path = os.path.join(folder, "bars.csv")
            write_bars(options.bin_dir, bars, path)
            rounds = options.rounds or (5 if bars > 1_000_000 else 11)
            peak = statistics.median(peaks(interleaved([[runner, path]], rounds)[0]))
            paired = medians[bars]
            rows["size"].append("%.0f MB" % (os.path.getsize(path) / 1e6))
            rows["peak"].append("%.0f" % (peak / bars))
            rows["threaded"].append("**%.2f**" % paired["ratio_threaded"])
            rows["threaded_floor"].append("%.2f + %.2f s" % (paired["threaded_floor_s"], paired["execute_s"]))
            rows["ratio"].append("%.2f" % paired["ratio"])
            rows["single"].append("%.2f" % paired["ratio_1_thread"])
            rows["parts"].append("%.2f s; %.2f + %.2f s" % (paired["wma_run_s"], paired["floor_s"], paired["execute_s"]))
            rows["redirected"].append("%.2f" % paired["stdin_redirected"])
            rows["piped"].append("%.2f" % paired["stdin_piped"])
            os.remove(path)
    labels = {key: label.format(threads=threads) for key, label in LABELS.items()}
    lines = bars_table(options.bars, labels, rows)
    lines += ["", "wma-run reads the bars and formats the table on %d threads here (its default: the machine's "
              "cores, at most 8); "
              "the threaded I/O floor runs on as many, the one-thread I/O floor and `Execute` (a single call "
              "by the host's contract) on one. %s" % (threads, machine_note())]
    write_figures("runner", lines, options)


LABELS = {
    "size": "the file",
    "peak": "peak resident memory of wma-run, bytes a bar (median of its runs)",
    "threaded": "wma-run on {threads} threads / (I/O floor on {threads} threads + `Execute`), median (target 1.3)",
    "threaded_floor": "I/O floor on {threads} threads + `Execute`, medians",
    "ratio": "wma-run on {threads} threads / (I/O floor + `Execute`, one thread), median",
    "single": "wma-run on 1 thread (`--threads 1`) / (I/O floor + `Execute`, one thread), median",
    "parts": "wma-run on {threads} threads; I/O floor + `Execute`, medians",
    "redirected": "standard input redirected from the file (`- < file`) / the file, both on {threads} threads, median",
    "piped": "standard input through a pipe (`cat file \\|`) / the file, both on {threads} threads, median",
}


if __name__ == "__main__":
    main()
