#!/usr/bin/env python3
"""The table wma-run writes, against a model of its documented form.

The table is one row per bar: bar, date, close, then one column per plotted
line in the order the lines were first plotted, an empty cell where nothing
was plotted on a bar; numbers in the shortest form that reads back to the
same double ("nan", "inf", "-inf", "-0" for the special values); a date or
a line's name that holds a separator, a quote or a line end is quoted, its
quotes doubled. The model
spells numbers from Python's own shortest digits (repr), choosing the fixed
or the exponent form by length, the fixed one on a tie, as C's %f and %e
print them (a whole number in full is its exact value); it shares nothing
with the runner.

Usage: table_test.py WMA_RUN COLUMNS_PLUGIN
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
from decimal import Decimal

run, plugin = sys.argv[1:3]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def spelled(value):
    """The shortest text that reads back to value, as the table spells it."""
    if math.isnan(value):
        return "nan"
    if math.isinf(value):
        return "inf" if value > 0 else "-inf"
    sign = "-" if math.copysign(1.0, value) < 0 else ""
    if value == 0:
        return sign + "0"
    digits_tuple = Decimal(repr(abs(value))).normalize().as_tuple()
    digits = "".join(map(str, digits_tuple.digits))
    exponent = digits_tuple.exponent  # value = digits * 10**exponent
    if exponent >= 0:
        # A whole number is written in full as its exact value, as %f
        # prints it: 3.5714285714285715e19 as 35714285714285715456.
        fixed = str(int(abs(value)))
    else:
        point = len(digits) + exponent
        fixed = digits[:point] + "." + digits[point:] if point > 0 else "0." + "0" * -point + digits
    power = len(digits) - 1 + exponent
    mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific = "%se%s%02d" % (mantissa, "-" if power < 0 else "+", abs(power))
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


# The plug-in's pattern (table_columns_plugin.cpp).
SPECIAL = [0.0, -0.0, math.nan, math.inf, -math.inf, 5e-324, 1.7976931348623157e308, -1.7976931348623157e308,
           0.1, 1.0 / 3.0, 1e15, 1e16, 123456789012345680.0, 1e-5, 0.0001, -1.5, 100.0, 2.2250738585072014e-308]


def plotted(bar, close):
    """The plots of one bar in the order the plug-in makes them: (name, value)."""
    plots = []
    if bar >= 2:
        plots.append(("Alpha", SPECIAL[bar % len(SPECIAL)]))
    if bar % 2 == 1:
        plots.append(('Mid, "m"', -close))
    plots.append(("Zed", close / 7.0))
    return plots


def field(text):
    if any(ch in text for ch in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def expected_table(closes, dates, start_bar=0):
    columns = []
    cells = []
    for bar, close in enumerate(closes):
        row = {}
        if bar >= max(start_bar, 0):
            for name, value in plotted(bar, close):
                if name not in columns:
                    columns.append(name)
                row[name] = spelled(value)
        cells.append(row)
    lines = [",".join(["bar", "date", "close"] + [field(name) for name in columns])]
    for bar, close in enumerate(closes):
        lines.append(",".join([str(bar), field(dates[bar]) if dates else "", spelled(close)] +
                              [cells[bar].get(name, "") for name in columns]))
    return "".join(line + "\n" for line in lines)


def closes_of(count):
    """Closes with every kind of digit string: whole, short, long, tiny, huge."""
    kinds = [3.08, 52.074000000000005, 0.1, 7.0, 1e-7, 123456.789, 2.5e20, 1.0 / 7.0, 100.0, 9.999999999999999e22]
    return [kinds[i % len(kinds)] * (1 + (i // len(kinds)) % 5) for i in range(count)]


def check(name, text, closes, dates, arguments):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "bars.csv")
        with open(path, "w") as out:
            out.write(text)
        result = subprocess.run([run, path, "--plugin", plugin] + arguments, capture_output=True)
    if result.returncode != 0:
        fail("%s: exit %d: %s" % (name, result.returncode, result.stderr[:300]))
        return
    start = 0
    if "--start-bar" in arguments:
        start = int(arguments[arguments.index("--start-bar") + 1])
    want = expected_table(closes, dates, start).encode()
    if result.stdout != want:
        got = result.stdout.decode(errors="replace").split("\n")
        for number, (line, wanted) in enumerate(zip(got, want.decode().split("\n"))):
            if line != wanted:
                fail("%s: line %d is %r, the model says %r" % (name, number + 1, line, wanted))
                return
        fail("%s: %d lines, the model says %d" % (name, len(got), want.count(b"\n") + 1))


# The model's own spellings, against the documented examples.
for value, text in [(0.0, "0"), (-0.0, "-0"), (100.0, "100"), (0.1, "0.1"), (1e16, "1e+16"), (1e15, "1e+15"),
                    (123456.0, "123456"), (1e-5, "1e-05"), (0.0001, "1e-04"), (0.001, "0.001"), (5e-324, "5e-324"),
                    (1.7976931348623157e308, "1.7976931348623157e+308"), (3.0800000000000005, "3.0800000000000005"),
                    (123456789012345680.0, "123456789012345680"), (3.5714285714285715e19, "35714285714285715456"),
                    (math.nan, "nan"), (-math.inf, "-inf")]:
    if spelled(value) != text:
        fail("the model spells %r as %r, not %r" % (value, spelled(value), text))

for count, threads in [(40, "1"), (40, "64"), (60000, "1"), (60000, "3"), (60000, "64")]:
    closes = closes_of(count)
    dates = ["20%02d-%02d-%02d" % (i // 360 % 100, i // 30 % 12 + 1, i % 30 + 1) for i in range(count)]
    text = "Date,Close\n" + "".join("%s,%r\n" % (d, c) for d, c in zip(dates, closes))
    check("%d bars on %s threads" % (count, threads), text, closes, dates, ["--threads", threads])

# Dates that need quotes, and dates too long for a row's usual room.
closes = closes_of(12)
dates = ["Jan %d, 2020" % i for i in range(4)] + ['the "quoted" one', "a\rb", "two\nlines", "cr\r\nlf"] + \
        ["%d %s" % (i, "x" * (40 * i)) for i in range(1, 5)]
text = "Date,Close\n" + "".join('"%s",%r\n' % (d.replace('"', '""'), c) for d, c in zip(dates, closes))
for threads in ["1", "4"]:
    check("dates that need quotes, on %s threads" % threads, text, closes, dates, ["--threads", threads])

closes = closes_of(30)
text = "Close\n" + "".join("%r\n" % c for c in closes)
check("no date column", text, closes, None, [])
for start in ["5", "0", "-3", "29", "30"]:
    check("from bar " + start, text, closes, None, ["--start-bar", start])
check("live", text, closes, None, ["--live"])
check("live from bar 6", text, closes, None, ["--live", "--start-bar", "6"])

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("the table matches its model")
