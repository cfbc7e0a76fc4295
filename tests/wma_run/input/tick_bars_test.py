#!/usr/bin/env python3
"""wma-run --bar-interval against a model of its rules written here.

The model reads a trade's time with its own grammar and Python's calendar
(datetime.date's ordinals), holds it in integer nanoseconds, floors it into
bars of the interval with Python's floor division, and folds the trades
into open, high, low, close and volume; it shares nothing with the runner.
Each case runs wma-run with a plug-in that plots every field of each bar
the host holds, so that the table shows the bars the runner built twice:
in its own columns (date, open, high, low, close, volume) and as the host's
bars (Date yyyymmdd, Time hhmmss and the numbers). Then the rows that end
the run: times of no documented form, numbers that are not finite, late
trades, headers without a price.

Usage: tick_bars_test.py WMA_RUN BAR_FIELDS_PLUGIN
"""

import datetime
import os
import random
import re
import json
import subprocess
import sys
import tempfile

RUN, PLUGIN = sys.argv[1], sys.argv[2]
NS = 10**9
UNITS = {"ms": 10**6, "s": NS, "m": 60 * NS, "h": 3600 * NS, "d": 86400 * NS}
INT64 = (-(2**63), 2**63 - 1)
EPOCH = datetime.date(1970, 1, 1).toordinal()

# --- The model -------------------------------------------------------------

DATE = r"(?P<y>\d{4})(?P<dash>-?)(?P<mo>\d{2})(?P=dash)(?P<d>\d{2})"
TIME = (r"(?:[ T](?:(?P<h1>\d{2}):(?P<mi1>\d{2})(?::(?P<s1>\d{2})(?:\.(?P<f1>\d{1,9}))?)?"
        r"|(?P<h2>\d{2})(?P<mi2>\d{2})(?P<s2>\d{2})(?:\.(?P<f2>\d{1,9}))?))?")
OFFSET = r"(?:Z|(?P<sign>[+-])(?P<oh>\d{2}):?(?P<om>\d{2}))?"
TIMESTAMP = re.compile(DATE + TIME + OFFSET)


def parse_time(text):
    """Nanoseconds since 1970-01-01 UTC, or None when text is no timestamp."""
    m = TIMESTAMP.fullmatch(text)
    if not m:
        return None
    g = m.groupdict()
    try:
        day = datetime.date(int(g["y"]), int(g["mo"]), int(g["d"]))
    except ValueError:
        return None
    hour, minute, second, fraction = (g["h1"] or g["h2"] or "0", g["mi1"] or g["mi2"] or "0",
                                      g["s1"] or g["s2"] or "0", g["f1"] or g["f2"] or "")
    if int(hour) > 23 or int(minute) > 59 or int(second) > 59:
        return None
    ahead = 0
    if g["sign"]:
        if int(g["oh"]) > 23 or int(g["om"]) > 59:
            return None
        ahead = (1 if g["sign"] == "+" else -1) * (int(g["oh"]) * 3600 + int(g["om"]) * 60)
    seconds = (day.toordinal() - EPOCH) * 86400 + int(hour) * 3600 + int(minute) * 60 + int(second) - ahead
    ns = seconds * NS + int(fraction.ljust(9, "0") or "0")
    return ns if INT64[0] <= ns <= INT64[1] else None


def time_text(ns, digits):
    """ns in UTC as yyyy-mm-dd hh:mm:ss with digits of the second's fraction."""
    seconds, fraction = divmod(ns, NS)
    days, of_day = divmod(seconds, 86400)
    day = datetime.date.fromordinal(days + EPOCH)
    text = "%04d-%02d-%02d %02d:%02d:%02d" % (day.year, day.month, day.day, of_day // 3600, of_day // 60 % 60,
                                             of_day % 60)
    return text + ("." + ("%09d" % fraction)[:digits] if digits else "")


def digits_for(ns):
    """The fraction digits that show ns exactly, in groups of three."""
    for digits in (0, 3, 6):
        if ns % 10 ** (9 - digits) == 0:
            return digits
    return 9


def host_numbers(ns):
    seconds = ns // NS
    days, of_day = divmod(seconds, 86400)
    day = datetime.date.fromordinal(days + EPOCH)
    return (day.year * 10000 + day.month * 100 + day.day,
            of_day // 3600 * 10000 + of_day // 60 % 60 * 100 + of_day % 60)


def model_bars(ticks, interval):
    """[(start, open, high, low, close, volume)] of ticks [(ns, price, size)]."""
    bars = []
    for ns, price, size in ticks:
        start = ns // interval * interval
        if bars and bars[-1][0] == start:
            s, o, h, l, _, v = bars[-1]
            bars[-1] = (s, o, max(h, price), min(l, price), price, v + size)
        else:
            assert not bars or start > bars[-1][0], "the case has a late trade"
            bars.append((start, price, price, price, price, size))
    return bars


def model_table(bars, interval):
    """The rows the runner's table should hold, numbers as floats."""
    digits = 0 if interval % NS == 0 else 3
    rows = []
    for index, (start, o, h, l, c, v) in enumerate(bars):
        date, time = host_numbers(start)
        rows.append([str(index), time_text(start, digits)] + [o, h, l, c, v] + [float(date), float(time), o, h, l, c, v])
    return rows


# --- Running ---------------------------------------------------------------

failures = []
checks = 0


def check(ok, case, why):
    global checks
    checks += 1
    if not ok:
        failures.append("%s: %s" % (case, why))


def run(args, text):
    with open("ticks.csv", "w", newline="", encoding="utf-8") as f:
        f.write(text)
    done = subprocess.run([RUN, "--plugin", PLUGIN] + args + ["ticks.csv"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=20)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


HEADER = "bar,date,open,high,low,close,volume,Date,Time,Open,High,Low,Close,Volume"


def expect_bars(case, interval_text, header, rows, ticks, extra=()):
    """rows (lists of fields) under header make the model's bars of ticks."""
    interval = int(re.match(r"\d+", interval_text).group(0)) * UNITS[re.sub(r"\d+", "", interval_text)]
    text = header + "\n" + "".join(",".join(row) + "\n" for row in rows)
    code, out, err = run(["--bar-interval", interval_text] + list(extra), text)
    check(code == 0, case, "exit %d: %s" % (code, err.strip()))
    lines = out.splitlines()
    check(lines[:1] == [HEADER], case, "header %r" % lines[:1])
    got = [line.split(",") for line in lines[1:]]
    got = [row[:2] + [float(x) for x in row[2:]] for row in got]
    want = model_table(model_bars(ticks, interval), interval)
    check(got == want, case, "table\n%s\nexpected\n%s" % ("\n".join(map(str, got)), "\n".join(map(str, want))))
    # As JSON lines, the same columns under the same names.
    code, out, _ = run(["--bar-interval", interval_text, "--format", "jsonl"] + list(extra), text)
    objects = [json.loads(line) for line in out.splitlines()]
    as_rows = [[str(o["bar"]), o["date"]] + [float(o[k]) for k in HEADER.split(",")[2:]] for o in objects]
    check(code == 0 and all(list(o) == HEADER.split(",") for o in objects) and as_rows == want, case,
          "JSON lines: exit %d, %r" % (code, out[:300]))
    return err


def ticks_case(case, interval_text, stamps, prices=None, sizes=None):
    """A file of Timestamp,Price,Size, the trades of stamps in that order."""
    prices = prices or [float(i + 1) for i in range(len(stamps))]
    sizes = sizes or [float((i % 3) + 1) for i in range(len(stamps))]
    rows = [[s, repr(p), repr(z)] for s, p, z in zip(stamps, prices, sizes)]
    ticks = [(parse_time(s), p, z) for s, p, z in zip(stamps, prices, sizes)]
    assert all(t[0] is not None for t in ticks), case
    expect_bars(case, interval_text, "Timestamp,Price,Size", rows, ticks)


work = tempfile.mkdtemp(prefix="wma-ticks-")
os.chdir(work)

# --- Bars of named cases -----------------------------------------------------

CASES = [
    ("ticks on a boundary", "1m", ["2024-01-02T09:30:00", "2024-01-02T09:30:59.999999999", "2024-01-02T09:31:00",
                                   "2024-01-02T09:32:00"]),
    ("fractions of a second", "250ms", ["2024-01-02 09:30:00.1", "2024-01-02 09:30:00.249", "2024-01-02 09:30:00.25",
                                        "2024-01-02 09:30:00.7499", "2024-01-02 09:30:00.750000001"]),
    ("a day's boundary", "1h", ["2023-12-31T23:00:00Z", "2023-12-31T23:59:59.5Z", "2024-01-01T00:00:00Z",
                                "2024-02-28T23:30:00Z", "2024-02-29T00:00:00Z", "2024-03-01T00:00:00Z"]),
    ("equal timestamps", "1s", ["2024-01-02T09:30:00", "2024-01-02T09:30:00", "2024-01-02T09:30:00",
                                "2024-01-02T09:30:01", "2024-01-02T09:30:01"]),
    ("empty intervals", "1m", ["2024-01-02T09:30:10", "2024-01-02T09:35:00", "2024-01-02T11:00:00",
                               "2024-01-03T09:30:00"]),
    ("offsets", "1h", ["2024-01-02T10:30:00+01:00", "2024-01-02T09:45:00Z", "2024-01-02T05:10:00-0500",
                       "2024-01-02 16:00:00+0530", "2024-01-02T12:00-01:00"]),
    ("before 1970", "1d", ["1969-12-30T12:00:00", "1969-12-31T00:00:00", "1969-12-31T23:59:59.999999999",
                           "1970-01-01T00:00:00", "1970-01-01T00:00:00.000000001"]),
    ("before 1970, fractions", "3ms", ["1969-12-31T23:59:59.993", "1969-12-31T23:59:59.995999999",
                                       "1969-12-31T23:59:59.996", "1969-12-31T23:59:59.999999999",
                                       "1970-01-01T00:00:00.001"]),
    ("nine fraction digits", "1ms", ["2024-01-02T09:30:00.000999999", "2024-01-02T09:30:00.001000000",
                                     "2024-01-02T09:30:00.001999999", "2024-01-02T09:30:00.002"]),
    ("every form", "1s", ["20240102", "2024-01-02 09:30", "2024-01-02T09:30:01", "20240102T093002",
                          "20240102 093003.5", "2024-01-02T09:30:04Z", "2024-01-02T09:30:05+00:00"]),
    ("the range's ends", "1s", ["1677-09-21T00:12:44", "1677-09-21T00:12:44.999", "2262-04-11T23:47:16.854775807"]),
    ("a week", "7d", ["1969-12-20", "1970-01-01", "1970-01-07T23:59:59", "1970-01-08", "2024-01-02"]),
]
for unit, count in (("ms", 1), ("ms", 7), ("s", 1), ("s", 45), ("m", 1), ("m", 15), ("h", 1), ("h", 4), ("d", 1),
                    ("d", 3)):
    # Random trades over a few dozen intervals, before and after 1970.
    rng = random.Random(unit + str(count))
    interval = count * UNITS[unit]
    base = rng.choice([-10**17, 1704188400 * NS])
    times = sorted(base + rng.randrange(40 * interval) for _ in range(60))
    stamps = []
    for t in times:
        # Each time spelled in an offset of its own, which the model undoes.
        ahead = rng.choice([0, 3600, -5 * 3600 - 1800, 13 * 60])
        text = time_text(t + ahead * NS, 9).replace(" ", rng.choice([" ", "T"]))
        stamps.append(text + ("" if ahead == 0 else "%s%02d%s%02d" % ("+" if ahead > 0 else "-", abs(ahead) // 3600,
                                                                       rng.choice([":", ""]), abs(ahead) // 60 % 60)))
    prices = [round(rng.uniform(1, 100), rng.randrange(5)) for _ in times]
    sizes = [float(rng.randrange(1, 500)) for _ in times]
    CASES.append(("random trades, %d%s" % (count, unit), "%d%s" % (count, unit), stamps, prices, sizes))
for case in CASES:
    ticks_case(*case)

# Price before Close, Size before Volume, whichever comes first in the
# header; without a size each trade counts 1; a separate Time column.
STAMP = ["2024-01-02T09:30:00", "2024-01-02T09:30:30", "2024-01-02T09:31:10"]
for header, price_at, size_at in [("Timestamp,Close,Price,Volume,Size", 2, 4),
                                  ("Timestamp,Price,Close,Size,Volume", 1, 3),
                                  ("timestamp, price ,VOLUME", 1, 2),
                                  ("Date,Close,Volume", 1, 2),
                                  ("Timestamp,Close", 1, None),
                                  ("Open,Timestamp,High,Price,Low", 3, None)]:
    names = header.split(",")
    rows, ticks = [], []
    for i, stamp in enumerate(STAMP):
        row = [str(10 * (i + 1) + column) for column in range(len(names))]
        row[[n.strip().lower() for n in names].index("timestamp" if "timestamp" in header.lower() else "date")] = stamp
        rows.append(row)
        ticks.append((parse_time(stamp), float(row[price_at]), float(row[size_at]) if size_at else 1.0))
    expect_bars("columns %s" % header, "1m", header, rows, ticks)
rows = [["2024-01-02", "09:30:00.5+01:00", "5"], ["20240102", "0830", "6"], ["2024-01-02", "", "7"],
        ["2024-01-03", "093000", "8"]]
ticks_time = ["2024-01-02 09:30:00.5+01:00", "20240102 0830", "2024-01-02", "2024-01-03 093000"]
# "0830" is no form of a time (hhmm): that row is refused below; here the rest.
check(parse_time(ticks_time[1]) is None, "the model", "reads hhmm")
expect_bars("a Time column", "1h", "Date,Time,Price", [rows[i] for i in (2, 0, 3)],
            [(parse_time(ticks_time[i]), float(rows[i][2]), 1.0) for i in (2, 0, 3)])

# With --live, --live-from and --start-bar the built bars are the host's as
# bars read from a file are: the same table, and the calls of a live run.
stamps = ["2024-01-02T09:30:00", "2024-01-02T09:31:00", "2024-01-02T09:31:30", "2024-01-02T09:33:00"]
rows = [[s, str(i + 1)] for i, s in enumerate(stamps)]
ticks = [(parse_time(s), float(i + 1), 1.0) for i, s in enumerate(stamps)]
bar_count = len(model_bars(ticks, 60 * NS))
for extra, calls in (([], 1), (["--live"], bar_count), (["--live-from", "2"], 1 + bar_count - 2),
                     (["--start-bar", "0"], 1)):
    err = expect_bars("with %s" % " ".join(extra), "1m", "Timestamp,Price", rows, ticks, extra)
    check(re.search(r"bars %d, Execute calls %d," % (bar_count, calls), err) is not None, "calls with %s" % extra,
          err.strip())
code, out, err = run(["--bar-interval", "1m", "--start-bar", "2"], "Timestamp,Price\n" +
                     "".join("%s,%s\n" % tuple(r) for r in rows))
plotted = [line.split(",")[7] != "" for line in out.splitlines()[1:]]
check(code == 0 and plotted == [False, False, True], "--start-bar 2", "plotted %s: %s" % (plotted, err.strip()))

# --- Rows that end the run ---------------------------------------------------

BAD_TIMES = ["", "2024", "2024-01", "2024-1-02", "2024-01-2", "2024/01/02", "202401-02", "2024-0102", "24-01-02",
             "2024-00-10", "2024-13-01", "2024-01-00", "2024-01-32", "2023-02-29", "1900-02-29", "2024-04-31",
             "2024-01-02T", "2024-01-02  09:30", "2024-01-02t09:30", "2024-01-02T9:30",
             "2024-01-02T0930", "2024-01-02T09", "2024-01-02T09:3", "2024-01-02T24:00", "2024-01-02T23:60",
             "2024-01-02T23:59:60", "2024-01-02T09:30:00.", "2024-01-02T09:30:00.1234567890",
             "2024-01-02T09:30.5", "2024-01-02T0930.5", "2024-01-02T09:30:00,5", "2024-01-02T093000Z5",
             "2024-01-02T09:30:00z", "2024-01-02T09:30:00+1", "2024-01-02T09:30:00+01", "2024-01-02T09:30:00+01:0",
             "2024-01-02T09:30:00+24:00", "2024-01-02T09:30:00+01:60", "2024-01-02T09:30:00 +01:00",
             "2024-01-02T09:30:00UTC", "2024-01-02T09:30:00+01:00Z", "Jan 2 2024", "1677-09-21T00:12:43.145224191",
             "2262-04-11T23:47:16.854775808", "0001-01-01", "9999-12-31", "2024-01-02T09:30:00\u00a0"]
for text in BAD_TIMES:
    check(parse_time(text) is None, "the model", "reads %r" % text)
    code, out, err = run(["--bar-interval", "1s"],
                         "Timestamp,Price\n2020-01-01,1\n\"%s\",2\n" % text.replace('"', '""'))
    shown = text.encode("unicode_escape").decode() if text.isascii() else text
    want = "wma-run: ticks.csv:3:1: Timestamp is not a time: \"%s\"\n" % shown
    check((code, out, err) == (1, "", want), "bad time %r" % text, "exit %d, %r %r" % (code, out[:60], err))

def late_message(line, tick, bar_start, interval):
    return "wma-run: ticks.csv:%d:1: the row's time %s is before the last bar's, %s\n" % (
        line, time_text(tick, digits_for(tick)), time_text(bar_start, 0 if interval % NS == 0 else 3))


for interval_text, stamps in (("1m", ["2024-01-02T09:31:00", "2024-01-02T09:30:59.999999999"]),
                              ("1m", ["2024-01-02T09:31:00", "2024-01-02T09:32:00", "2024-01-02T09:31:30"]),
                              ("100ms", ["1970-01-01T00:00:00.1", "1969-12-31T23:59:59.95"]),
                              ("1h", ["2024-01-02T10:00:00+01:00", "2024-01-02T09:59:59.5+01:00"]),
                              ("1d", ["2024-01-02", "2024-01-01T23:59:59.000001"])):
    interval = int(interval_text.rstrip("msdh")) * UNITS[interval_text.lstrip("0123456789")]
    times = [parse_time(s) for s in stamps]
    start = max(t // interval * interval for t in times[:-1])
    code, out, err = run(["--bar-interval", interval_text],
                         "Timestamp,Price\n" + "".join("%s,%d\n" % (s, i) for i, s in enumerate(stamps)))
    want = late_message(len(stamps) + 1, times[-1], start, interval)
    check((code, out, err) == (1, "", want), "late %s" % stamps, "exit %d, %r %r, expected %r" % (code, out[:60], err,
                                                                                                  want))

# A bar that would start before the earliest time held.
for interval_text, stamp in (("36500d", "1677-09-22"), ("1ms", "1677-09-21T00:12:43.145224192")):
    tick = parse_time(stamp)
    interval = int(interval_text[:-2] if interval_text.endswith("ms") else interval_text[:-1]) * UNITS[
        "ms" if interval_text.endswith("ms") else interval_text[-1]]
    check(tick // interval * interval < INT64[0], "the model", "%s starts a bar in range" % stamp)
    code, out, err = run(["--bar-interval", interval_text], "Timestamp,Price\n%s,1\n" % stamp)
    want = ("wma-run: ticks.csv:2:1: the row's time %s falls in a bar that would start before the earliest time held, "
            "%s\n" % (time_text(tick, digits_for(tick)), time_text(INT64[0], 9)))
    check((code, err) == (1, want), "a bar before the range, %s" % stamp, "exit %d, %r" % (code, err))

BAD_FILES = [
    ("Timestamp,Open,Volume\n2024-01-02,1,2\n", "ticks.csv:1:1: the header has no Price or Close column"),
    ("Price,Size\n1,2\n", "ticks.csv:1:1: the header has no Date, Timestamp or Time column, which trades take "
                          "their times from"),
    ("Timestamp,Price,Price\n", "ticks.csv:1:17: the header names a Price column twice"),
    ("Timestamp,Price,Size,size\n", "ticks.csv:1:22: the header names a Size column twice"),
    ("Timestamp,Price\n", "ticks.csv:1:1: the file has a header but no bars"),
    ("", "ticks.csv:1:1: the file is empty"),
    ("Timestamp,Price\n2024-01-02,inf\n", "ticks.csv:2:12: Price is not finite: \"inf\""),
    ("Timestamp,Close\n2024-01-02,-inf\n", "ticks.csv:2:12: Close is not finite: \"-inf\""),
    ("Timestamp,Price,Size\n2024-01-02,1,nan\n", "ticks.csv:2:14: Size is not finite: \"nan\""),
    ("Timestamp,Price,Volume\n2024-01-02,1,NaN(1)\n", "ticks.csv:2:14: Volume is not finite: \"NaN(1)\""),
    ("Timestamp,Price,Size\n2024-01-02,1,\n", "ticks.csv:2:14: Size is not a number: \"\""),
    ("Timestamp,Price\n2024-01-02,1,5\n", "ticks.csv:2:14: the row has 3 fields, the header 2"),
    ("Timestamp,Price\n2024-01-02,1e999\n", "ticks.csv:2:12: Price is out of the range of a double: \"1e999\""),
    ("Timestamp,Price,Close\n2024-01-02,x,1\n", "ticks.csv:2:12: Price is not a number: \"x\""),
    ("Date,Time,Price\n20240102,0830,1\n", "ticks.csv:2:1: Date and Time are not a time: \"20240102 0830\""),
    ("Time,Price\n09:30,1\n", "ticks.csv:2:1: Time is not a time: \"09:30\""),
]
for text, message in BAD_FILES:
    code, out, err = run(["--bar-interval", "1s"], text)
    check((code, out, err) == (1, "", "wma-run: %s\n" % message), "bad file %r" % text,
          "exit %d, %r %r" % (code, out[:60], err))
# Close, Open and the rest count for nothing beside a Price: a Close that
# is no number is not read.
code, out, _ = run(["--bar-interval", "1s"], "Timestamp,Close,Price\n2024-01-02,x,3\n")
check(code == 0 and out.splitlines()[1].startswith("0,2024-01-02 00:00:00,3,3,3,3,1,"), "Price before a bad Close",
      "exit %d, %r" % (code, out))

for failure in failures:
    print("FAIL: " + failure)
print("%d of %d checks failed" % (len(failures), checks) if failures else "all %d checks passed" % checks)
sys.exit(1 if failures else 0)
