#!/usr/bin/env python3
"""Writes what --chart costs into docs/performance.md, between its "chart"
markers, measured now.

Usage: benchmarks/chart_figures.py [BIN_DIR]   (default build/default/bin)

Needs wma_runner_benchmarks (the default build with Google Benchmark), which
writes the files of bars, and farm-bench, which times whole processes and
reads their peak memory from outside; farm-bench is not installed by this
project or on CI, and without it the script says so and changes nothing.

For each file, wma-run with --chart (the chart to a file beside the bars,
the table to /dev/null) and the same run without it go in turn under
farm-bench --vs, which takes the ratio of their wall times pair by pair;
the chart's memory is the difference of the two median peaks over the
bars. The chart of each file is then rendered by rsvg-convert.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from figures import bars_table, write_figures

BARS = [1_000_000, 10_000_000]


def farm_bench(command, baseline, runs):
    """farm-bench's medians: the A/B wall ratio and both peaks in MiB."""
    text = subprocess.run(["farm-bench", "-n", str(runs), "--timeout", "900", "--vs", baseline, "--"] + command,
                          check=True, capture_output=True, text=True).stdout

    def median(label):
        found = re.search(r"^\s*%s\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)" % re.escape(label), text, re.M)
        if not found:
            raise RuntimeError("farm-bench gave no %s:\n%s" % (label, text))
        return float(found.group(2))

    return median("A/B wall"), median("A peak MiB"), median("B peak MiB")


def main():
    if shutil.which("farm-bench") is None:
        sys.exit("chart_figures.py needs farm-bench to time whole runs and read their peak memory, and it is not "
                 "installed here; docs/performance.md is left as it is")
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/default/bin"
    runner = os.path.abspath(os.path.join(bin_dir, "wma-run"))
    rows = {key: [] for key in LABELS}
    with tempfile.TemporaryDirectory() as folder:
        for bars in BARS:
            path, chart, png = (os.path.join(folder, name) for name in ("bars.csv", "chart.svg", "chart.png"))
            subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--write-bars=%d:%s" % (bars, path)],
                           check=True)
            with_chart = ["sh", "-c", "exec '%s' '%s' --chart '%s' >/dev/null 2>&1" % (runner, path, chart)]
            without = "sh -c 'exec %s %s >/dev/null 2>&1'" % (runner, path)
            ratio, peak, baseline_peak = farm_bench(with_chart, without, 7 if bars > 1_000_000 else 21)
            rendered = subprocess.run(["rsvg-convert", chart, "-o", png], capture_output=True).returncode == 0
            rows["ratio"].append("**%.3f**" % ratio)
            rows["memory"].append("**%.1f**" % ((peak - baseline_peak) * 2**20 / bars))
            rows["peaks"].append("%.0f; %.0f MiB" % (peak, baseline_peak))
            rows["size"].append("{:,}".format(os.path.getsize(chart)))
            rows["renders"].append("yes" if rendered else "**no**")
            os.remove(path)
    write_figures("chart", bars_table(BARS, LABELS, rows))


LABELS = {
    "ratio": "wall time with `--chart` / without, median of pairs (target at most 1.10)",
    "memory": "peak memory with `--chart` minus without, bytes a bar (target at most 8)",
    "peaks": "peak resident memory with `--chart`; without, medians",
    "size": "the chart, bytes",
    "renders": "rsvg-convert renders the chart",
}


if __name__ == "__main__":
    main()
