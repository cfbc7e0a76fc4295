#!/usr/bin/env python3
"""Writes what --chart costs into docs/performance.md, between its "chart"
markers, measured now.

Usage: benchmarks/chart_figures.py [BIN_DIR] [--bars N,N] [--rounds R] [--print]
(default build/default/bin, 1,000,000 and 10,000,000 bars, 21 rounds on the
smaller file and 7 on the larger)

Needs wma_runner_benchmarks (the default build with Google Benchmark), which
writes the files of bars, and rsvg-convert (librsvg2-bin), which renders
the charts; both come with the README's commands.

For each file, wma-run with --chart (the chart to a file beside the bars,
the table to /dev/null) and the same run without it go in interleaved
rounds, the order turned each round; each run's wall time and peak resident
memory are the kernel's own count for that process (wait4). The ratio of
wall times is the median of the rounds' ratios; the chart's memory is the
difference of the two median peaks over the bars. The chart of each file is
then rendered by rsvg-convert.
"""
import os
import statistics
import subprocess
import tempfile

from figures import (bars_table, figure_options, interleaved, machine_note, median_ratio, peaks, walls, write_bars,
                     write_figures)

BARS = [1_000_000, 10_000_000]


def main():
    options = figure_options(__doc__, BARS)
    runner = os.path.abspath(os.path.join(options.bin_dir, "wma-run"))
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in options.bars:
            path, chart, png = (os.path.join(folder, name) for name in ("bars.csv", "chart.svg", "chart.png"))
            write_bars(options.bin_dir, bars, path)
            rounds = options.rounds or (7 if bars > 1_000_000 else 21)
            with_chart, without = interleaved([[runner, path, "--chart", chart],
                                               [runner, path]], rounds)
            peak, baseline_peak = statistics.median(peaks(with_chart)), statistics.median(peaks(without))
            rendered = subprocess.run(["rsvg-convert", chart, "-o", png], capture_output=True).returncode == 0
            rows["ratio"].append("**%.3f**" % median_ratio(walls(with_chart), walls(without)))
            rows["memory"].append("**%.1f**" % ((peak - baseline_peak) / bars))
            rows["peaks"].append("%.0f; %.0f MiB" % (peak / 2**20, baseline_peak / 2**20))
            rows["size"].append("{:,}".format(os.path.getsize(chart)))
            rows["renders"].append("yes" if rendered else "**no**")
            os.remove(path)
    write_figures("chart", bars_table(options.bars, LABELS, rows) + ["", machine_note()], options)


LABELS = {
    "ratio": "wall time with `--chart` / without, median of paired rounds (target at most 1.10)",
    "memory": "peak memory with `--chart` minus without, bytes a bar (target at most 8)",
    "peaks": "peak resident memory with `--chart`; without, medians",
    "size": "the chart, bytes",
    "renders": "rsvg-convert renders the chart",
}


if __name__ == "__main__":
    main()
