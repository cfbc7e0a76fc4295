#!/usr/bin/env python3
"""Writes the figures of live runs into docs/performance.md, between its
"live" markers, measured now.

Usage: benchmarks/live_figures.py [BIN_DIR] [--bars N,N] [--rounds R] [--print]
(default build/default/bin, 1,000,000 and 10,000,000 bars, 5 rounds on the
smaller file and 3 on the larger)

Needs the default build (wma-run and wma_runner_benchmarks, with Google
Benchmark) and about 1 GB of disk in the temporary folder; nothing else.

- Peak resident memory of wma-run over a file of each number of bars,
  batch and --live in interleaved rounds, the median of each, read from
  the kernel's own count for each child process (wait4); the difference
  in bytes a bar (target: 24, the room that live mode's growing series and
  plot need).
- Execute calls a second of a live run of 100,000 bars with --ticks 4
  (the LiveTicks benchmark, median of its repetitions).
"""
import os
import statistics
import tempfile

from figures import (bars_table, benchmark_medians, figure_options, interleaved, machine_note, peaks, write_bars,
                     write_figures)


def main():
    options = figure_options(__doc__, BARS)
    runner = os.path.join(options.bin_dir, "wma-run")
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in options.bars:
            path = os.path.join(folder, "bars.csv")
            write_bars(options.bin_dir, bars, path)
            rounds = options.rounds or (3 if bars > 1_000_000 else 5)
            batch_runs, live_runs = interleaved([[runner, path, "-o", os.devnull],
                                                 [runner, "--live", path, "-o", os.devnull]], rounds)
            os.remove(path)
            batch, live = statistics.median(peaks(batch_runs)), statistics.median(peaks(live_runs))
            rows["batch"].append("%.0f MiB (%.0f bytes a bar)" % (batch / 2**20, batch / bars))
            rows["live"].append("%.0f MiB (%.0f bytes a bar)" % (live / 2**20, live / bars))
            rows["beyond"].append("**%.1f**" % ((live - batch) / bars))
    calls = benchmark_medians(options.bin_dir, "LiveTicks")[100000]["execute_calls_per_s"]
    lines = bars_table(options.bars, LABELS, rows)
    lines += [
        "",
        "A live run of 100,000 bars with `--ticks 4` (400,000 `Execute` calls, each after an update of the "
        "forming bar) makes **{:,.0f}** `Execute` calls a second here (the `LiveTicks` benchmark, "
        "median). {}".format(calls, machine_note()),
    ]
    write_figures("live", lines, options)


BARS = [1_000_000, 10_000_000]

LABELS = {
    "batch": "peak resident memory, batch",
    "live": "peak resident memory, `--live`",
    "beyond": "`--live` beyond batch, bytes a bar (target 24)",
}


if __name__ == "__main__":
    main()
