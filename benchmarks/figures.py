"""What the scripts that write docs/performance.md share: the page, the
medians of a Google Benchmark run, a table with a column for each number of
bars, and writing between the page's markers (between_markers.py)."""
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DOC = os.path.join(HERE, "..", "docs", "performance.md")


def benchmark_medians(bin_dir, name):
    """The median runs of benchmark name in wma_runner_benchmarks, by its argument."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([os.path.join(bin_dir, "wma_runner_benchmarks"), "--benchmark_filter=" + name,
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"], check=True,
                       stdout=subprocess.DEVNULL)
        report = json.load(open(out.name))
    return {int(run["run_name"].split("/")[1]): run for run in report["benchmarks"]
            if run.get("aggregate_name") == "median"}


def bars_table(bars, labels, rows):
    """Markdown lines: a column for each number of bars, a row for each label."""
    lines = ["| | " + " | ".join("{:,} bars".format(count) for count in bars) + " |", "|---|" + "---|" * len(bars)]
    for key, label in labels.items():
        lines.append("| " + label + " | " + " | ".join(rows[key]) + " |")
    return lines


def write_figures(marker, lines):
    """lines between the page's marker pair of that name."""
    subprocess.run([os.path.join(HERE, "between_markers.py"), DOC, marker], input="\n".join(lines) + "\n",
                   text=True, check=True)
