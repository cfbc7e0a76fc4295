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

The same runs as JSON lines (--format jsonl), read back by Python's json
parser, against the runner's own CSV of the same input, row by row: the
same keys in the same order and, cell by cell, the value the rules give
(an empty cell is null, "-0" is -0.0, nan and the infinities are strings,
the date a string, every byte that is not part of well-formed UTF-8 one
U+FFFD, with one warning on standard error naming the output), each
number's text compared as the parser met it.

Usage: table_test.py WMA_RUN COLUMNS_PLUGIN
"""
import codecs
import csv
import io
import json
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


# Text from the test's files is str, a byte that is not UTF-8 held as a
# lone surrogate, so that the model handles any byte; bytes at the edges.
def as_bytes(text):
    return text.encode("utf-8", "surrogateescape")


def run_table(name, text, arguments, output=None):
    """The table a run over text writes (to output when given, else to
    standard output) and its standard error; None when the run fails."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "bars.csv")
        with open(path, "wb") as out:
            out.write(as_bytes(text))
        target = ["-o", os.path.join(work, output)] if output else []
        result = subprocess.run([run, path, "--plugin", plugin] + arguments + target, capture_output=True)
        table = result.stdout
        if output and result.returncode == 0:
            with open(os.path.join(work, output), "rb") as written:
                table = written.read()
    if result.returncode != 0:
        fail("%s: exit %d: %s" % (name, result.returncode, result.stderr[:300]))
        return None
    return table, result.stderr.decode("utf-8", "replace").replace(work + os.sep, "")


# --- JSON lines, against the runner's CSV -----------------------------------

# Each byte that is not part of well-formed UTF-8 is one U+FFFD; Python's
# decoder says which bytes those are.
codecs.register_error("each_byte_fffd", lambda error: ("\ufffd" * (error.end - error.start), error.end))
WARNING = "wma-run: %s: bytes that are not UTF-8, in dates or line names, are written as U+FFFD\n"


def json_text(cell):
    """A text cell of the CSV (str, bytes not UTF-8 as surrogates) as the
    JSON lines hold it."""
    return as_bytes(cell).decode("utf-8", "each_byte_fffd")


def json_value(cell):
    """A number cell of the CSV as the JSON lines hold it: ("number", text)
    for a number, with the text the parser met."""
    if cell == "":
        return None
    if cell in ("nan", "inf", "-inf"):
        return cell
    return ("number", "-0.0" if cell == "-0" else cell)


def expected_objects(csv_table):
    """The objects, as (key, value) pairs in order, that the rules make of
    the rows of a CSV table."""
    rows = list(csv.reader(io.StringIO(csv_table.decode("utf-8", "surrogateescape"), newline="")))
    header, rows = rows[0], rows[1:]
    objects = []
    keys = [json_text(name) for name in header]
    for row in rows:
        values = [("number", row[0]), json_text(row[1]) if row[1] else None] + [json_value(c) for c in row[2:]]
        objects.append(list(zip(keys, values)))
    return objects, any(json_text(cell) != cell for row in [header] + rows for cell in row[:2])


def number(text):
    return ("number", text)


def refuse_constant(text):
    raise ValueError("%s is not JSON" % text)


def check_jsonl(name, text, arguments, output=None):
    """The JSON lines of a run against its CSV, row by row, and the warning
    when a byte was replaced."""
    csv_run = run_table(name + ", csv", text, arguments)
    jsonl_run = run_table(name + ", jsonl", text, arguments + ["--format", "jsonl"], output)
    if csv_run is None or jsonl_run is None:
        return
    objects, replaced = expected_objects(csv_run[0])
    lines = jsonl_run[0].split(b"\n")
    if lines[-1] != b"":
        fail("%s, jsonl: the last line has no line end" % name)
    lines = lines[:-1]
    if len(lines) != len(objects):
        fail("%s, jsonl: %d lines, the CSV has %d rows" % (name, len(lines), len(objects)))
        return
    for number_of_line, (line, wanted) in enumerate(zip(lines, objects)):
        try:
            got = json.loads(line.decode("utf-8"), object_pairs_hook=list, parse_int=number, parse_float=number,
                             parse_constant=refuse_constant)
        except ValueError as error:
            fail("%s, jsonl: line %d, %r, does not read: %s" % (name, number_of_line + 1, line[:200], error))
            return
        if got != wanted:
            fail("%s, jsonl: line %d reads %r, the CSV row makes %r" % (name, number_of_line + 1, got, wanted))
            return
    # The warning goes once, before the summary, and never for the CSV.
    warning = WARNING % (output if output else "standard output")
    if jsonl_run[1].count(warning) != (1 if replaced else 0) or not jsonl_run[1].startswith(warning if replaced else
                                                                                           "wma-run: bars "):
        fail("%s, jsonl: standard error %r, bytes replaced: %s" % (name, jsonl_run[1], replaced))
    if "U+FFFD" in csv_run[1]:
        fail("%s, csv: standard error %r" % (name, csv_run[1]))


def check(name, text, closes, dates, arguments):
    ran = run_table(name, text, arguments)
    if ran is None:
        return
    table, _ = ran
    start = 0
    if "--start-bar" in arguments:
        start = int(arguments[arguments.index("--start-bar") + 1])
    want = as_bytes(expected_table(closes, dates, start))
    if table != want:
        got = table.decode(errors="replace").split("\n")
        for number, (line, wanted) in enumerate(zip(got, want.decode(errors="replace").split("\n"))):
            if line != wanted:
                fail("%s: line %d is %r, the model says %r" % (name, number + 1, line, wanted))
                return
        fail("%s: %d lines, the model says %d" % (name, len(got), want.count(b"\n") + 1))
    check_jsonl(name, text, arguments)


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

# Dates that JSON must escape or cannot hold as they are, and closes of
# every special value: a CSV cell that is empty, "-0", nan or an infinity.
closes = [0.0, -0.0, math.nan, math.inf, -math.inf, 1.5, 0.0, -2.25, 1e300, 5e-324, 7.0, 3.0, 4.0, 2.0]
dates = ['q"uote', "back\\slash", "\x01\x1f\t\x7f ctl", "\udcff bad", "cut \udce2\udc82 short",
         "overlong \udcc0\udcaf", "surrogate \udced\udca0\udc80", "fine \u00e9\u20ac\U0001f600", "",
         "2024-01-02 09:30:00", "\udcf0\udc80\udc80\udc80", "x" * 40 + "\udcfe", 'a,"b"\\\r\n', "\x00nul"]
text = "Date,Close\n" + "".join('"%s",%r\n' % (d.replace('"', '""'), c) for d, c in zip(dates, closes))
for threads in ["1", "3"]:
    check("dates JSON escapes, on %s threads" % threads, text, closes, dates, ["--threads", threads])
check("dates JSON escapes, live", text, closes, dates, ["--live"])
# The warning names the output it was written to.
check_jsonl("dates JSON escapes, to a file", text, [], output="table.jsonl")
plain = "Date,Close\n" + "".join("d%d,%r\n" % (i, c) for i, c in enumerate(closes))
check_jsonl("plain dates, to a file", plain, [], output="table.jsonl")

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
