#!/usr/bin/env python3
"""Writes the figures of live runs into docs/performance.md, between its
"live" markers, measured now.

Usage: benchmarks/live_figures.py [BIN_DIR] [--bars N] [--rounds R] [--print]
(default build/default/bin, 10,000,000 bars, 3 rounds)

Needs the default build (wma-run and wma_runner_benchmarks, with Google
Benchmark) and about 1 GB of disk in the temporary folder; nothing else.

- Peak resident memory of wma-run over a file of 10,000,000 bars, batch
  and --live in interleaved rounds, the median of each, read from the
  kernel's own count for each child process (wait4); the difference in
  bytes a bar (target: 24, the room that live mode's growing series and
  plot need).
- Execute calls a second of a live run of 100,000 bars with --ticks 4
  (the LiveTicks benchmark, median of its repetitions).
"""
import os
import statistics
import tempfile

from figures import benchmark_medians, figure_options, interleaved, peaks, write_bars, write_figures


def main():
    options = figure_options(__doc__, [10_000_000], 3)
    if len(options.bars) != 1:
        raise SystemExit("live_figures.py: --bars takes one number of bars")
    bars = options.bars[0]
    runner = os.path.join(options.bin_dir, "wma-run")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bars.csv")
        write_bars(options.bin_dir, bars, path)
        batch_runs, live_runs = interleaved([[runner, path, "-o", os.devnull],
                                             [runner, "--live", path, "-o", os.devnull]], options.rounds)
    batch, live = statistics.median(peaks(batch_runs)), statistics.median(peaks(live_runs))
    calls = benchmark_medians(options.bin_dir, "LiveTicks")[100000]["execute_calls_per_s"]
    lines = [
        "| | {:,} bars |".format(bars),
        "|---|---|",
        "| peak resident memory, batch | %.0f MiB (%.0f bytes a bar) |" % (batch / 2**20, batch / bars),
        "| peak resident memory, `--live` | %.0f MiB (%.0f bytes a bar) |" % (live / 2**20, live / bars),
        "| `--live` beyond batch, bytes a bar (target 24) | **%.1f** |" % ((live - batch) / bars),
        "",
        "A live run of 100,000 bars with `--ticks 4` (400,000 `Execute` calls, each after an update of the "
        "forming bar) makes **{:,.0f}** `Execute` calls a second here (the `LiveTicks` benchmark, "
        "median).".format(calls),
    ]
    write_figures("live", lines, options)


if __name__ == "__main__":
    main()
