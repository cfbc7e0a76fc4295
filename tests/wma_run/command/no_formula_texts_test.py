#!/usr/bin/env python3
"""The runner is a host that knows no formula.

It knows a plug-in by what the plug-in plots and by the inputs the command
line hands it, and the default plug-in by its file name alone, which the
build gives it. So no text it prints names a formula, or a default input
of one, unless a plug-in plotted that name or the command line gave that
number:

- --help and --version name no formula (WMA), no input name as a default
  ("Length"), no number as a default (9); the --plugin line names the
  default plug-in by the build's file name for it;
- a run of another plug-in, given no --length: its chart's title names
  that plug-in's lines and its legend shows each with " (default)", with
  no number and no "Length"; its summary and its messages name no formula
  and no "Length" either; with --length 14 the legend shows "(Length 14)";
- a copy of the runner with that other plug-in beside it under the
  default plug-in's file name loads it when no --plugin is given, and its
  chart names that plug-in's lines: the runner takes the default's file
  name and nothing else from the build; with no such file there, the
  message names that file name and nothing more of a formula;
- the runner's own code (tools/, loader/) spells no formula's name.

Usage: no_formula_texts_test.py WMA_RUN LINES_PLUGIN DEFAULT_PLUGIN_FILE_NAME SOURCE_DIR
(LINES_PLUGIN plots "Zed", "Mid, \"m\"" and "Alpha", first plotted in that
order over three bars or more.)
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
FORMULA = re.compile(r"WMA")
NINE = re.compile(r"(?<![\w.+-])9(?![\w.])")  # 9 as a number of its own, not a digit of one
LINES = ["Zed", 'Mid, "m"', "Alpha"]
TITLE_NAMES = 'Zed, Mid, "m" and Alpha'

WMA_RUN, LINES_PLUGIN, DEFAULT_NAME, SOURCE_DIR = sys.argv[1:5]
failures = []


def check(ok, case, why):
    if not ok:
        failures.append("%s: %s" % (case, why))


def without_default_name(text):
    """text without the build's file name for the default plug-in, the one
    way a formula's name may reach the runner's texts."""
    return text.replace(DEFAULT_NAME, "<default plug-in>")


def check_neutral(case, text, nine=True):
    """No formula's name, no input name, and (unless nine is False, for a
    text that carries the input's numbers) no 9 in text."""
    shown = without_default_name(text)
    check(not FORMULA.search(shown), case, "names a formula: %r" % shown)
    check("Length" not in shown, case, "names an input as a default: %r" % shown)
    check(not (nine and NINE.search(shown)), case, "shows the number 9: %r" % shown)


def run(args, runner=WMA_RUN):
    return subprocess.run([runner, *args], capture_output=True, text=True)


def labels(chart):
    """The chart's title and its legend's entries."""
    root = ET.parse(chart).getroot()
    title = [t.text for t in root.findall(SVG + "text")]
    [legend] = [g for g in root.iter(SVG + "g") if g.get("id") == "legend"]
    return title, [t.text for t in legend.iter(SVG + "text")]


def main():
    # --- what the runner says of itself -------------------------------
    for flag in ("--help", "--version"):
        result = run([flag])
        check(result.returncode == 0, flag, "exit %d" % result.returncode)
        check_neutral(flag, result.stdout + result.stderr)
    help_text = run(["--help"]).stdout
    check(re.search(r"--plugin PATH +the plug-in to load \(default: %s beside wma-run\)" % re.escape(DEFAULT_NAME),
                    help_text), "--help", "the --plugin line does not name %s as the default" % DEFAULT_NAME)
    check("the plug-in uses its own default" in help_text, "--help", "--length does not say the plug-in's default holds")

    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        bars = work / "bars.csv"
        bars.write_text("Close\n" + "".join("%d.5\n" % (10 + bar % 6) for bar in range(30)))
        bad = work / "bad.csv"
        bad.write_text("Close\n10\n11\nx\n")
        chart = work / "chart.svg"
        plugin = ["--plugin", LINES_PLUGIN]

        # --- a run of another plug-in, with and without an input ------
        cases = [
            ("no --length", [], " (default)"),
            ("--length 14", ["--length", "14"], " (Length 14)"),
        ]
        for case, length, shown in cases:
            for mode in ([], ["--live"], ["--live-from", "10", "--ticks", "3"]):
                name = " ".join([case] + mode)
                result = run([str(bars), "-o", os.devnull, "--chart", str(chart), *plugin, *length, *mode])
                check(result.returncode == 0, name, "exit %d: %s" % (result.returncode, result.stderr))
                if result.returncode != 0:
                    continue
                title, legend = labels(chart)
                check(title == ["%s of bars.csv, 30 bars" % TITLE_NAMES], name, "title %r" % title)
                check(legend == ["Close"] + [line + shown for line in LINES], name, "legend %r" % legend)
                check_neutral(name + ": the summary", result.stderr)
                if not length:
                    check_neutral(name + ": the chart's title and legend", "\n".join(title + legend))
                    check(not re.search(r"\d", "".join(legend)), name, "a number in the legend: %r" % legend)

        # --- messages ---------------------------------------------------
        messages = [
            ("bad data", [str(bad), *plugin]),
            ("bad data, with an input", [str(bad), *plugin, "--length", "14"]),
            ("bad usage", [str(bars), *plugin, "--length", "x"]),
            ("a window beyond the bars", [str(bars), *plugin, "--chart", str(chart), "--chart-last", "31"]),
            ("no such plug-in", [str(bars), "--plugin", str(work / "missing")]),
            ("no such input", [str(work / "missing.csv"), *plugin]),
        ]
        for case, args in messages:
            result = run(args)
            check(result.returncode != 0 and result.stderr.startswith("wma-run: "), case,
                  "exit %d, said %r" % (result.returncode, result.stderr))
            check_neutral(case, result.stderr, nine=False)

        # --- the default plug-in is a file name from the build ---------
        folder = work / "host"
        folder.mkdir()
        runner = folder / os.path.basename(WMA_RUN)
        shutil.copy2(WMA_RUN, runner)
        result = run([str(bars), "-o", os.devnull], runner=str(runner))
        check(result.returncode == 3, "no default plug-in beside the runner", "exit %d" % result.returncode)
        check(str(folder / DEFAULT_NAME) in result.stderr, "no default plug-in beside the runner",
              "the message does not name %s: %r" % (folder / DEFAULT_NAME, result.stderr))
        check_neutral("no default plug-in beside the runner", result.stderr)
        shutil.copy2(LINES_PLUGIN, folder / DEFAULT_NAME)
        result = run([str(bars), "-o", os.devnull, "--chart", str(chart)], runner=str(runner))
        check(result.returncode == 0, "another plug-in under the default's name", "exit %d: %s" %
              (result.returncode, result.stderr))
        if result.returncode == 0:
            title, legend = labels(chart)
            check(title == ["%s of bars.csv, 30 bars" % TITLE_NAMES] and
                  legend == ["Close"] + [line + " (default)" for line in LINES],
                  "another plug-in under the default's name", "title %r, legend %r" % (title, legend))
            check_neutral("another plug-in under the default's name", result.stderr + "\n".join(title + legend))

    # --- the runner's code ------------------------------------------------
    source = pathlib.Path(SOURCE_DIR)
    files = sorted(p for folder in ("tools", "loader") for p in (source / folder).rglob("*")
                   if p.suffix in (".h", ".cpp"))
    check(len(files) > 10, "the runner's code", "found only %d files under %s" % (len(files), source))
    for path in files:
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            # A whole word: WMA_ names the project's macros, not a formula.
            if re.search(r"\bWMA\b", line):
                failures.append("%s:%d names a formula: %s" % (path.relative_to(source), number, line.strip()))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("no formula in the runner's texts, %d source files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
