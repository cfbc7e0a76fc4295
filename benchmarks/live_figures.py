#!/usr/bin/env python3
"""Writes the figures of live runs into docs/performance.md, between its
"live" markers, measured now.

Usage: benchmarks/live_figures.py [BIN_DIR]   (default build/default/bin)

Needs the default build (wma-run and wma_runner_benchmarks, with Google
Benchmark) and about 1 GB of disk in the temporary folder; nothing else.

- Peak resident memory of wma-run over a file of 10,000,000 bars, batch
  and --live, each the median of three runs, read from the kernel's own
  count for each child process (wait4); the difference in bytes a bar
  (target: 24, the room that live mode's growing series and plot need).
- Execute calls a second of a live run of 100,000 bars with --ticks 4
  (the LiveTicks benchmark, median of its repetitions).
"""
import os
import statistics
import subprocess
import sys
import tempfile

from figures import benchmark_medians, write_figures

BARS = 10_000_000


def peak_bytes(command):
    """The peak resident memory of one run of command, in bytes."""
    with open(os.devnull, "wb") as null:
        child = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("live_figures.py: %s failed (wait status %d)" % (" ".join(command), status))
    return usage.ru_maxrss * 1024  # Linux counts kilobytes


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin"
    runner = os.path.join(bin_dir, "wma-run")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bars.csv")
        subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (BARS, path)],
                       check=True)
        batch = statistics.median(peak_bytes([runner, path, "-o", os.devnull]) for _ in range(3))
        live = statistics.median(peak_bytes([runner, "--live", path, "-o", os.devnull]) for _ in range(3))
    calls = benchmark_medians(bin_dir, "LiveTicks")[100000]["execute_calls_per_s"]
    lines = [
        "| | 10,000,000 bars |",
        "|---|---|",
        "| peak resident memory, batch | %.0f MiB (%.0f bytes a bar) |" % (batch / 2**20, batch / BARS),
        "| peak resident memory, `--live` | %.0f MiB (%.0f bytes a bar) |" % (live / 2**20, live / BARS),
        "| `--live` beyond batch, bytes a bar (target 24) | **%.1f** |" % ((live - batch) / BARS),
        "",
        "A live run of 100,000 bars with `--ticks 4` (400,000 `Execute` calls, each after an update of the "
        "forming bar) makes **{:,.0f}** `Execute` calls a second here (the `LiveTicks` benchmark, "
        "median).".format(calls),
    ]
    write_figures("live", lines)


if __name__ == "__main__":
    main()
