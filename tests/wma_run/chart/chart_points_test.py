#!/usr/bin/env python3
"""Every point of the chart where the table says it must be.

wma-run writes a table (bar, date, close, one column per plotted line) and
an SVG chart of a window of its bars. For small series, where no pixel
column holds more than four bars and so every bar's point is drawn, this
test places each bar itself, from the table's values and the geometry the
SVG states, and compares it with the chart's paths point by point. It
shares no code with the chart: the window, the title, the bar positions,
the axis' reach and the gaps are worked out here from these rules:

- The window: all bars; --chart-last N the last N; --chart-bars FIRST LAST
  bars FIRST to LAST, numbered as in the table; --chart-dates FIRST LAST
  from the first bar whose table date is FIRST to the last bar whose table
  date is LAST, dates matched exactly ("DATE TIME" when the input has a
  Time column).
- The title is "NAMES of FILE, BARS": NAMES the plotted lines' names, as
  their table columns have them and in that order, the last two joined by
  " and " and the others by ", " (no "NAMES of " when nothing was
  plotted); FILE the input's file name; BARS "N bars" when the window is
  all of them, else "bars FIRST to LAST of N", followed by " (FIRST DATE
  to LAST DATE)" when the input has dates. The runner knows no formula, so
  nothing else names a line.
- The legend names the closes "Close", then each plotted line by the name
  its table column has, with " (Length X)", X the --length given in its
  shortest form, or " (default)" when none was given: the runner shows no
  number it assumed.
- The plot is the frame, the one unfilled rectangle. The geometric fact
  taken here: the window's first bar sits on the frame's left edge, its
  last on the right edge, the bars evenly between; a single bar in the
  middle. The frame's numbers are whole pixels (the plot spans whole pixel
  columns), so they are taken as exact.
- The price axis runs from its first tick, at the frame's bottom, to its
  last, at the top, linearly; its labels are the ticks' values. It is
  scaled to the bars the window shows: its first and last ticks enclose
  the lowest and highest value of the window (closes and every plotted
  line) with less than one tick step to spare. A window whose values are
  all the same gets room around them.
- The date (or bar number) ticks under the plot sit on bars of the window,
  the first on its first bar and the last on its last, each labelled with
  its bar's table date, or its bar number when the input has no dates.
- Values that are not finite, and the largest finite double (what a
  series answers where a value cannot be read), leave a gap: each line is
  drawn as runs of consecutive bars with values, each run a subpath of its
  own. Every other value is drawn, however large, its negation included;
  the axis holds them all.

Tolerance: the SVG prints coordinates with two decimals, so each printed
coordinate is within 0.005 of where it is meant to be. A y placed by the
ticks (their y printed the same way) is within 0.005 of the true mapping
between them; with the point's own rounding, 0.01. Plus a little for
floating point: TOLERANCE_Y = 0.011, TOLERANCE_X = 0.006.

Usage: chart_points_test.py WMA_RUN LINES_PLUGIN
(LINES_PLUGIN: a plug-in plotting several lines, first "Zed" on every bar,
then one on odd bars, then one from bar 2 on.)
"""
import csv
import decimal
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from fractions import Fraction

SVG = "{http://www.w3.org/2000/svg}"
TOLERANCE_X = 0.006
TOLERANCE_Y = 0.011
MOST_BARS_A_COLUMN = 4  # the chart keeps every bar of a column this small
# The largest finite double marks a value a series could not read; it
# leaves a gap. Every other finite value is drawn, its negation included.
UNREADABLE = sys.float_info.max


# --- the series ---------------------------------------------------------


def plain_closes():
    """30 closes without dates: the highest on bar 0, the lowest on the last
    bar, so that windows without them have narrower axes; a not-a-number
    close on bar 10 and an infinite one on bar 17."""
    closes = ["%.2f" % (100 + (bar * 7) % 11 - 5 + bar / 8) for bar in range(30)]
    closes[0], closes[29] = "150", "50.5"
    closes[10], closes[17], closes[22] = "nan", "inf", "131.25"
    return closes


PLAIN = ("Close\n" + "".join(c + "\n" for c in plain_closes())).encode()

# 20 bars dated by day alone, several bars sharing a date: bars 0 to 2 the
# first, 4 to 6 one in the middle, 17 to 19 the last. A not-a-number close
# inside the first date, minus infinity inside the last stretch.
DATED_DATES = (["2024-03-01"] * 3 + ["2024-03-04"] + ["2024-03-05"] * 3 +
               ["2024-03-%02d" % day for day in range(6, 16)] + ["2024-03-29"] * 3)
DATED_CLOSES = ["%.3f" % (20 + math.sin(bar) * 3) for bar in range(20)]
DATED_CLOSES[1], DATED_CLOSES[15] = "nan", "-inf"
DATED = ("Date,Close\n" + "".join("%s,%s\n" % pair for pair in zip(DATED_DATES, DATED_CLOSES))).encode()

# 12 intraday bars, a Date and a Time column: the table dates them
# "DATE TIME". A not-a-number close on bar 7.
INTRADAY_STAMPS = [("2024-01-0%d" % day, "09:3%d" % minute) for day in (2, 3) for minute in range(6)]
INTRADAY_CLOSES = ["%.1f" % (7 + (bar % 5) * 0.5) for bar in range(12)]
INTRADAY_CLOSES[7] = "nan"
INTRADAY = ("Date,Time,Close\n" +
            "".join("%s,%s,%s\n" % (d, t, c) for (d, t), c in zip(INTRADAY_STAMPS, INTRADAY_CLOSES))).encode()


def long_closes():
    """The most bars a plot 1096 pixels wide draws every one of: 4385, the
    bars a quarter pixel apart, four to each column. Gaps of one and more
    bars inside columns and across their edges."""
    rng, price, closes = random.Random(4385), 50.0, []
    for _ in range(4385):
        price = max(1.0, price + rng.uniform(-0.5, 0.5))
        closes.append("%.2f" % price)
    for bar in list(range(1, 4385, 97)) + list(range(2, 4385, 131)) + [4000, 4001, 4002, 4003, 4004]:
        closes[bar] = "nan"
    return closes


LONG = ("Close\n" + "".join(c + "\n" for c in long_closes())).encode()

# Closes as far out as doubles go: 1e300 in size, the largest finite double
# but the marker, the marker itself (a gap), and its negation (drawn).
LARGEST_DRAWN = math.nextafter(UNREADABLE, 0.0)
EXTREME_CLOSES = [1e300, -1e300, LARGEST_DRAWN, UNREADABLE, -UNREADABLE, 5.0, 1e300, math.inf, 1.5e308, 1e-300]
EXTREME = ("Close\n" + "".join(repr(c) + "\n" for c in EXTREME_CLOSES)).encode()

# One bar and two: the lines plug-in plots one line over the first, two
# over the second.
ONE = b"Close\n5\n"
TWO = b"Close\n5\n6.5\n"

INPUTS = {"plain.csv": PLAIN, "dated.csv": DATED, "intraday.csv": INTRADAY, "long.csv": LONG, "extreme.csv": EXTREME,
          "one.csv": ONE, "two.csv": TWO}

# Each case: a name, the input, --length (None: not given), the window's
# options.
CASES = [
    ("all bars, no dates", "plain.csv", "3", []),
    ("last 1: the last bar alone", "plain.csv", "3", ["--chart-last", "1"]),
    ("last 2", "plain.csv", "3", ["--chart-last", "2"]),
    ("last N of N bars is all of them", "plain.csv", "3", ["--chart-last", "30"]),
    ("bars 0 to 0: the first bar alone", "plain.csv", "3", ["--chart-bars", "0", "0"]),
    ("bars 0 to 1: two bars from the first", "plain.csv", "3", ["--chart-bars", "0", "1"]),
    ("bars 28 to 29: two bars to the last", "plain.csv", "3", ["--chart-bars", "28", "29"]),
    ("bars 29 to 29: the last bar alone", "plain.csv", "3", ["--chart-bars", "29", "29"]),
    ("bars 0 to 29 are all of them", "plain.csv", "3", ["--chart-bars", "0", "29"]),
    ("bars 5 to 20 across both gaps", "plain.csv", "3", ["--chart-bars", "5", "20"]),
    ("bars 1 to 3: the line above the closes", "plain.csv", "3", ["--chart-bars", "1", "3"]),
    ("bars 10 to 10: a bar with nothing to draw", "plain.csv", "3", ["--chart-bars", "10", "10"]),
    ("all bars, dated, the default length", "dated.csv", None, []),
    ("dates from the first to the last are all bars", "dated.csv", None,
     ["--chart-dates", "2024-03-01", "2024-03-29"]),
    ("a date several bars share", "dated.csv", None, ["--chart-dates", "2024-03-05", "2024-03-05"]),
    ("the first date's bars", "dated.csv", None, ["--chart-dates", "2024-03-01", "2024-03-01"]),
    ("the last date's bars", "dated.csv", None, ["--chart-dates", "2024-03-29", "2024-03-29"]),
    ("one date to a shared one", "dated.csv", None, ["--chart-dates", "2024-03-04", "2024-03-29"]),
    ("last 3, dated", "dated.csv", None, ["--chart-last", "3"]),
    ("bars 5 to 5, inside a shared date", "dated.csv", None, ["--chart-bars", "5", "5"]),
    ("all bars, date and time", "intraday.csv", "2.5", []),
    ("date and time matched exactly", "intraday.csv", "2.5",
     ["--chart-dates", "2024-01-02 09:31", "2024-01-03 09:34"]),
    ("one bar by its date and time", "intraday.csv", "2.5",
     ["--chart-dates", "2024-01-03 09:32", "2024-01-03 09:32"]),
    ("two bars across the day's change", "intraday.csv", "2.5",
     ["--chart-dates", "2024-01-02 09:35", "2024-01-03 09:30"]),
    ("the first and the last stamp", "intraday.csv", "2.5",
     ["--chart-dates", "2024-01-02 09:30", "2024-01-03 09:35"]),
    ("4385 bars, four a column", "long.csv", "5", []),
    ("last 4385 of 4385", "long.csv", "5", ["--chart-last", "4385"]),
    ("bars 1 to 4384", "long.csv", "5", ["--chart-bars", "1", "4384"]),
    # With Length 1 the line is the closes; with 2 it overflows where two
    # huge closes meet, and those bars leave a gap.
    ("extremes, all bars", "extreme.csv", "1", []),
    ("extremes, all bars, Length 2", "extreme.csv", "2", []),
    ("1e300 and -1e300", "extreme.csv", "1", ["--chart-bars", "0", "1"]),
    ("the largest drawn double alone", "extreme.csv", "1", ["--chart-bars", "2", "2"]),
    ("the largest drawn double, the marker and its negation", "extreme.csv", "1", ["--chart-bars", "2", "4"]),
    ("the marker alone draws nothing", "extreme.csv", "1", ["--chart-bars", "3", "3"]),
    ("the negated marker alone", "extreme.csv", "1", ["--chart-bars", "4", "4"]),
    ("5 and 1e300", "extreme.csv", "1", ["--chart-bars", "5", "6"]),
    ("1.5e308 and 1e-300", "extreme.csv", "2", ["--chart-last", "2"]),
    # A length as the command line may spell it: the legend shows its
    # shortest form.
    ("a length with a plus and trailing zeros", "plain.csv", "+2.50", []),
    ("a length in exponent form", "plain.csv", "3e0", ["--chart-last", "5"]),
    # Started on the bar past the last: nothing is plotted, and the title
    # names the file alone.
    ("nothing plotted", "plain.csv", None, ["--start-bar", "30"]),
    ("nothing plotted, a window", "dated.csv", "4", ["--start-bar", "20", "--chart-last", "3"]),
]

# The same rules through a plug-in of other lines: one name, two, three,
# in the order first plotted, with and without an input.
LINES_CASES = [
    ("one line", "one.csv", None, []),
    ("one line, an input", "one.csv", "14", []),
    ("two lines", "two.csv", None, []),
    ("two lines, the second alone", "two.csv", "7", ["--chart-bars", "1", "1"]),
    ("three lines", "plain.csv", None, []),
    ("three lines, an input", "plain.csv", "14", ["--chart-bars", "5", "20"]),
    ("three lines, dated", "dated.csv", None, ["--chart-dates", "2024-03-05", "2024-03-29"]),
    ("three lines, the first plotted on bar 1", "plain.csv", "-0.5", ["--start-bar", "1"]),
]

# Dates that no bar's table date equals: a day alone, where the table says
# "DATE TIME". The run is refused and no chart is written.
REFUSED = [
    ("a day alone does not match DATE TIME", "intraday.csv", ["--chart-dates", "2024-01-02", "2024-01-03"]),
    ("a date and a time with the wrong separator", "intraday.csv",
     ["--chart-dates", "2024-01-02T09:30", "2024-01-03 09:30"]),
]


# --- the model ------------------------------------------------------------


def window_of(options, dates):
    """The bars [begin, end) that options show, by the window's rules."""
    bars = len(dates)
    at = [k for k, option in enumerate(options) if option.startswith("--chart-")]
    if not at:
        return 0, bars
    kind, args = options[at[0]], options[at[0] + 1:]
    if kind == "--chart-last":
        return bars - int(args[0]), bars
    if kind == "--chart-bars":
        return int(args[0]), int(args[1]) + 1
    assert kind == "--chart-dates", kind
    first = dates.index(args[0])
    last = bars - 1 - dates[::-1].index(args[1])
    return first, last + 1


def description(begin, end, dates, has_dates):
    bars = len(dates)
    if (begin, end) == (0, bars):
        return "%d bars" % bars
    text = "bars %d to %d of %d" % (begin, end - 1, bars)
    if has_dates:
        text += " (%s to %s)" % (dates[begin], dates[end - 1])
    return text


def title_of(plots, input_name, extent):
    """The title for the plotted lines' names, by the title's rule."""
    where = "%s, %s" % (input_name, extent)
    if not plots:
        return where
    names = plots[0] if len(plots) == 1 else ", ".join(plots[:-1]) + " and " + plots[-1]
    return "%s of %s" % (names, where)


def shortest(text):
    """A number's text as a legend shows it: its double's shortest form, no
    ".0" on a whole number (the fixtures' numbers are ordinary ones)."""
    form = repr(float(text))
    return form[:-2] if form.endswith(".0") else form


def legend_of(plots, length):
    given = " (Length %s)" % shortest(length) if length is not None else " (default)"
    return ["Close"] + [plot + given for plot in plots]


def runs(values):
    """The runs of consecutive drawable values: lists of (offset, value)."""
    out, current = [], []
    for offset, value in enumerate(values):
        if math.isfinite(value) and value != UNREADABLE:
            current.append((offset, value))
        elif current:
            out.append(current)
            current = []
    if current:
        out.append(current)
    return out


# --- reading the outputs --------------------------------------------------


def read_table(path):
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    assert header[:3] == ["bar", "date", "close"], header
    assert [int(r[0]) for r in body] == list(range(len(body))), "bars numbered 0 up"
    dates = [r[1] for r in body]
    # A bar with nothing plotted has an empty field; its line has a gap.
    columns = [[float(r[k]) if r[k] else math.nan for r in body] for k in range(2, len(header))]
    return header[3:], dates, columns


def subpaths(d):
    """A path's d as subpaths of (x, y), each opened by M and continued by L."""
    out = []
    for command, x, y in re.findall(r"([ML])\s*(-?[\d.]+(?:e[-+]?\d+)?)\s+(-?[\d.]+(?:e[-+]?\d+)?)", d):
        if command == "M":
            out.append([])
        assert out, "a path that does not open with M: %r" % d[:80]
        out[-1].append((float(x), float(y)))
    assert re.sub(r"[ML]\s*\S+\s+\S+", "", d).strip() == "", "only M and L in %r" % d[:80]
    return out


def shown(number):
    """A number for a message, however far beyond the doubles it lies."""
    if isinstance(number, Fraction):
        with decimal.localcontext() as context:
            context.prec = 6
            return str(decimal.Decimal(number.numerator) / number.denominator)
    return "%g" % number


def children(root, tag, **attributes):
    return [e for e in root.iter(SVG + tag) if all(e.get(k) == v for k, v in attributes.items())]


def texts(root, group):
    [g] = children(root, "g", id=group)
    return [(t, t.text) for t in g.iter(SVG + "text")]


# --- one case -------------------------------------------------------------


def check_case(wma_run, plugin, work, input_name, length, options, fail, counted):
    table, chart = os.path.join(work, "table.csv"), os.path.join(work, "chart.svg")
    command = [wma_run, os.path.join(work, input_name), "-o", table, "--chart", chart, *options]
    if plugin is not None:
        command += ["--plugin", plugin]
    if length is not None:
        command += ["--length", length]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        fail("exit %d: %s" % (result.returncode, result.stderr.strip()))
        return
    plots, dates, columns = read_table(table)
    has_dates = input_name in ("dated.csv", "intraday.csv")
    begin, end = window_of(options, dates)
    bars = end - begin
    root = ET.parse(chart).getroot()

    # The frame and the exactness of the drawing.
    [frame] = children(root, "rect", fill="none")
    left, top = float(frame.get("x")), float(frame.get("y"))
    width, height = float(frame.get("width")), float(frame.get("height"))
    right, bottom = left + width, top + height
    if math.ceil((bars - 1) / width) > MOST_BARS_A_COLUMN:
        fail("the fixture has more than %d bars a pixel column" % MOST_BARS_A_COLUMN)
        return

    def x_of(offset):
        return left + width / 2 if bars == 1 else left + width * offset / (bars - 1)

    # The title and the legend.
    title = [t.text for t in root.findall(SVG + "text")]
    expected = title_of(plots, input_name, description(begin, end, dates, has_dates))
    if title != [expected]:
        fail("title %r, not %r" % (title, [expected]))
    names = legend_of(plots, length)
    legend = [text for _, text in texts(root, "legend")]
    if legend != names:
        fail("legend %r, not %r" % (legend, names))

    # The price axis: its ticks, evenly spaced in value and in y, from the
    # frame's bottom to its top. Labels read exactly: a round tick may lie
    # beyond the largest double.
    try:
        ticks = [(float(e.get("y")), Fraction(text)) for e, text in texts(root, "y-axis")]
    except (TypeError, ValueError) as error:
        fail("a price tick that is no number: %s" % error)
        return
    if len(ticks) < 2:
        fail("fewer than two price ticks: %r" % ticks)
        return
    (y_low, low), (y_high, high) = ticks[0], ticks[-1]
    step = ticks[1][1] - ticks[0][1]
    if abs(y_low - bottom) > 0.005 or abs(y_high - top) > 0.005:
        fail("price ticks from y %g to %g, not the frame's %g to %g" % (y_low, y_high, bottom, top))
    for k, (y, value) in enumerate(ticks):
        even_y = y_low + k * (y_high - y_low) / (len(ticks) - 1)
        if abs(value - (low + k * step)) > step * Fraction(1, 10**9) or abs(y - even_y) > 0.01:
            fail("price tick %d (%s at y %g) is not evenly spaced" % (k, shown(value), y))

    def y_of(value):
        y = y_low + (Fraction(value) - low) * Fraction(y_high - y_low) / (high - low)
        return float(y) if abs(y) < 1e300 else math.copysign(math.inf, y)  # far off the canvas

    window = [column[begin:end] for column in columns]
    drawn = [v for column in window for _, v in sum(runs(column), [])]
    if drawn:
        least, most = min(drawn), max(drawn)
        if most - least > 1e-9 * max(1.0, abs(most)):
            # Labels in exponent form are the ticks rounded to the digits
            # that tell them apart: a hair's room for that rounding.
            hair = max(abs(low), abs(high)) * Fraction(1, 10**12)
            slack = step * (1 + Fraction(1, 10**9))
            if not (low - hair <= least < low + slack and high - slack < most <= high + hair):
                fail("axis %s to %s (step %s) does not hold %g to %g within one step" %
                     (shown(low), shown(high), shown(step), least, most))
        elif not (low < least and most < high):
            fail("axis %s to %s leaves no room around the value %g" % (shown(low), shown(high), least))

    # The bar ticks.
    bar_ticks = texts(root, "x-axis")
    if not bar_ticks:
        fail("no bar ticks")
    for k, (element, label) in enumerate(bar_ticks):
        x = float(element.get("x"))
        offset = 0 if bars == 1 else round((x - left) * (bars - 1) / width)
        want = dates[begin + offset] if has_dates else str(begin + offset)
        if not 0 <= offset < bars or abs(x - x_of(offset)) > TOLERANCE_X or label != want:
            fail("bar tick %d at x %g labelled %r: not on a bar of the window with that label" % (k, x, label))
    if bar_ticks:
        first_x, last_x = float(bar_ticks[0][0].get("x")), float(bar_ticks[-1][0].get("x"))
        if abs(first_x - x_of(0)) > TOLERANCE_X or abs(last_x - x_of(bars - 1)) > TOLERANCE_X:
            fail("bar ticks from x %g to %g, not on the window's first and last bars" % (first_x, last_x))

    # Every point of every line.
    paths = {p.get("data-name"): p.get("d") for p in children(root, "path") if p.get("class") == "line"}
    if sorted(paths) != sorted(names):
        fail("lines %r, not %r" % (sorted(paths), names))
        return
    for line, values in zip(names, window):
        want = runs(values)
        got = subpaths(paths[line])
        if [len(r) for r in want] != [len(s) for s in got]:
            fail("%s: runs of %r points, not %r" % (line, [len(s) for s in got], [len(r) for r in want]))
            continue
        for run, sub in zip(want, got):
            for (offset, value), (x, y) in zip(run, sub):
                counted[0] += 1
                wx, wy = x_of(offset), y_of(value)
                if abs(x - wx) > TOLERANCE_X or abs(y - wy) > TOLERANCE_Y:
                    fail("%s: bar %d (%r) at (%.2f, %.2f), not (%.3f, %.3f)" %
                         (line, begin + offset, value, x, y, wx, wy))
                inside_x = left - TOLERANCE_X <= x <= right + TOLERANCE_X
                if not (inside_x and top - TOLERANCE_Y <= y <= bottom + TOLERANCE_Y):
                    fail("%s: bar %d at (%.2f, %.2f) outside the frame" % (line, begin + offset, x, y))
    return window


def main():
    wma_run, lines_plugin = sys.argv[1], sys.argv[2]
    failures, counted = [], [0]
    with tempfile.TemporaryDirectory() as work:
        for name, text in INPUTS.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(text)

        lines_seen = set()
        for plugin, cases in ((None, CASES), (lines_plugin, LINES_CASES)):
            for name, input_name, length, options in cases:
                window = check_case(wma_run, plugin, work, input_name, length, options,
                                    lambda what, name=name: failures.append("%s: %s" % (name, what)), counted)
                if plugin is not None and window is not None:
                    lines_seen.add(len(window) - 1)
                # The fixture reaches the rule it is there for.
                if name == "bars 1 to 3: the line above the closes" and window is not None:
                    closes, line = window[0], window[1]
                    if not max(line) > max(closes):
                        failures.append("%s: the fixture's line does not rise above its closes" % name)
        # The title's names are joined for one line, two and three.
        if lines_seen != {1, 2, 3}:
            failures.append("the lines plug-in plotted %r lines, not one, two and three" % sorted(lines_seen))

        for name, input_name, options in REFUSED:
            chart = os.path.join(work, "refused.svg")
            result = subprocess.run([wma_run, os.path.join(work, input_name), "-o", os.devnull, "--chart", chart,
                                     *options], capture_output=True)
            if result.returncode == 0 or os.path.exists(chart):
                failures.append("%s: not refused (exit %d), or a chart written" % (name, result.returncode))

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("%d charts, %d points drawn where their tables say; %d windows refused" %
          (len(CASES) + len(LINES_CASES), counted[0], len(REFUSED)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
