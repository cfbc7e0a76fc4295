#!/usr/bin/env python3
"""wma-run's command line, case by case from one table of its options.

Each option is a row (its name, kind, least and most value, what it needs
and excludes); the cases come from the rows: both ends of every range and
one past each, with and without one leading plus, with two signs, the
needs and excludes pairs, every spelling of standard output on both
outputs, and every usage error with its message, exit code 2 and nothing
on standard output. What an accepted value means is read back from the
run (the Execute calls of the summary, the chart's legend, the table) and
compared with a model written here: Python's own readers of numbers and a
count of calls, sharing nothing with the runner. The usage block of the
runner's document is --help's output, word for word, and --help lists
exactly the options of the table.

Usage: options_table_test.py WMA_RUN USAGE_DOCUMENT VERSION SIZE_T_BITS
"""

import difflib
import math
import os
import re
import subprocess
import sys
import tempfile

RUN, USAGE_DOCUMENT, VERSION, SIZE_BITS = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])

INT32_LEAST, INT32_MOST = -(2**31), 2**31 - 1
UINT32_MOST = 2**32 - 1
UINT64_MOST = 2**64 - 1
SIZE_MOST = 2**SIZE_BITS - 1
FAR = 10**30  # past any 64-bit type, so that no wider reading hides a narrowing

BARS_FILE = "t3.csv"  # three bars, written below
MISSING = "missing.csv"  # never made: a run that reaches the reader stops there with exit 1
CHART = "w.svg"


class Option:
    """One option of the command line as the usage presents it."""

    def __init__(self, name, kind, value_names="", least=None, most=None, needs=None, excludes=(),
                 wording="from", refused_in_range=None, implies_live=False, names=()):
        self.name = name
        self.kind = kind  # "flag", "whole", "whole pair", "text pair", "real", "file", "duration", "name"
        self.value_names = value_names  # as the usage shows them: "N", "FIRST LAST"
        self.least, self.most = least, most
        self.needs = needs
        self.excludes = excludes
        self.wording = wording  # "from" LEAST "to" MOST, or "between" LEAST "and" MOST
        # Values the number's range holds that the option refuses all the
        # same, each with the reason given.
        self.refused_in_range = refused_in_range or {}
        self.implies_live = implies_live
        self.names = names  # the values an option of kind "name" takes, exactly so

    def spelling(self):
        return self.name + (" " + self.value_names if self.value_names else "")

    # The arguments beside this option that make it stand on its own.
    def context(self):
        return ["--chart", CHART] if self.needs == "--chart" else []

    # This option given the whole number text v, in a valid place.
    def given(self, text, position=0):
        if self.kind == "whole pair":
            pair = [str(self.least), text] if position else [text, str(self.most)]
            return self.context() + [self.name] + pair
        return self.context() + [self.name, text]

    def values_missing(self):
        """The message for this option without all its values."""
        count = len(self.value_names.split())
        return "%s needs %s (%s)" % (self.name, "a value" if count == 1 else "%d values" % count, self.value_names)

    def given_again(self, times):
        return "%s is given %s; give it once" % (self.name, "twice" if times == 2 else "%d times" % times)

    # Values this option takes, for the cases where what they are does not matter.
    def sample_values(self):
        if self.kind == "text pair":
            return ["d1", "d2"]
        if self.kind == "whole pair":
            return ["0", "1"]
        if self.kind == "duration":
            return ["1s"]
        if self.kind == "name":
            return [self.names[0]]
        return ["2"] if self.kind in ("whole", "real") else ["f.out"]

    def range_message(self, text):
        if self.wording == "between":
            bounds = "between %d and %d" % (self.least, self.most)
        else:
            bounds = "from %d to %d" % (self.least, self.most)
        return "%s: '%s' is not a whole number %s" % (self.name, text, bounds)

    def name_message(self, text):
        return "%s: '%s' is not a format of the table; give %s" % (self.name, text, " or ".join(self.names))


WINDOWS = ("--chart-last", "--chart-bars", "--chart-dates")
OPTIONS = [
    Option("--length", "real", "X"),
    Option("--start-bar", "whole", "N", INT32_LEAST, INT32_MOST, wording="between"),
    Option("--live", "flag"),
    Option("--ticks", "whole", "N", 1, UINT32_MOST, implies_live=True),
    Option("--live-from", "whole", "K", 0, SIZE_MOST, implies_live=True),
    Option("--bar-interval", "duration", "DURATION", excludes=("--ticks",)),
    Option("--plugin", "file", "PATH"),
    Option("-o", "file", "FILE"),
    Option("--format", "name", "NAME", names=("csv", "jsonl")),
    Option("--chart", "file", "FILE"),
    Option("--chart-last", "whole", "N", 0, UINT64_MOST, needs="--chart",
           excludes=("--chart-bars", "--chart-dates"), refused_in_range={0: "a window of 0 bars shows nothing"}),
    Option("--chart-bars", "whole pair", "FIRST LAST", 0, UINT64_MOST, needs="--chart",
           excludes=("--chart-last", "--chart-dates")),
    Option("--chart-dates", "text pair", "FIRST LAST", needs="--chart", excludes=("--chart-last", "--chart-bars")),
    Option("--follow", "flag",
           excludes=("--live", "--ticks", "--live-from", "--start-bar", "--bar-interval", "--chart")),
    Option("--threads", "whole", "N", 1, 64),
]
BY_NAME = {option.name: option for option in OPTIONS}
FILE_NAMES = ["BARS"] + [option.name for option in OPTIONS if option.kind == "file"]

# --- The models ------------------------------------------------------------

def whole_number(text):
    """The whole number text spells (one sign at most, digits only), or None."""
    return int(text) if re.fullmatch(r"[+-]?[0-9]+", text) else None


REAL = re.compile(r"[+-]?(?:(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?|inf|nan)")


def real_number(text):
    """("value", double), ("out of range", None) or ("not a number", None)."""
    if not REAL.fullmatch(text):
        return "not a number", None
    value = float(text)  # rounds to nearest; underflow is a zero of its sign
    if math.isinf(value) and "inf" not in text:
        return "out of range", None
    return "value", value


UNIT_NANOSECONDS = {"ms": 10**6, "s": 10**9, "m": 60 * 10**9, "h": 3600 * 10**9, "d": 86400 * 10**9}


def duration(text):
    """The nanoseconds of a bar interval: a whole number from 1 (one plus
    allowed) and a unit, within an int64; None for any other text."""
    m = re.fullmatch(r"\+?([0-9]+)(ms|s|m|h|d)", text)
    if not m or int(m.group(1)) < 1:
        return None
    value = int(m.group(1)) * UNIT_NANOSECONDS[m.group(2)]
    return value if value <= 2**63 - 1 else None


def duration_message(text):
    return ("--bar-interval: '%s' is not a duration: a whole number from 1, then ms, s, m, h or d, of at most "
            "9223372036854775807 nanoseconds" % text)


def execute_calls(bars, live=False, ticks=1, history=None):
    """The calls a run makes: one over all bars; live, one over the history
    when there is one, then one for each update of each bar that arrives."""
    if not live:
        return 1
    history = history or 0
    return (1 if history > 0 else 0) + (bars - history) * ticks


def usage_text(message):
    return "wma-run: %s\nRun with --help for more information.\n" % message


# --- Running -----------------------------------------------------------------

failures = []
checks = 0


def check(ok, case, why):
    global checks
    checks += 1
    if not ok:
        failures.append("%s: %s" % (case, why))


def run(args, stdin=subprocess.DEVNULL):
    done = subprocess.run([RUN] + args, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def show(args):
    return "wma-run " + " ".join(repr(a) if (a == "" or " " in a) else a for a in args)


def expect_usage(case, args, message=None, pattern=None):
    """Exit 2, nothing on standard output, the message and the line after it."""
    code, out, err = run(args)
    where = "%s [%s]" % (case, show(args))
    check(code == 2, where, "exit %d, expected 2 (%s)" % (code, err.strip()))
    check(out == b"", where, "wrote %r to standard output" % out[:80])
    if message is not None:
        check(err == usage_text(message), where, "said %r, expected %r" % (err, usage_text(message)))
    else:
        whole = "wma-run: (?:%s)\nRun with --help for more information\\.\n" % pattern
        check(re.fullmatch(whole, err) is not None, where, "said %r, expected /%s/" % (err, pattern))


def expect_accepted(case, args):
    """The command line is taken: the run goes on to read the input, which
    is missing (exit 1, not 2), so that no top of a range has to run."""
    code, out, err = run(args + [MISSING])
    where = "%s [%s]" % (case, show(args + [MISSING]))
    check(code == 1 and "%s: cannot open" % MISSING in err, where, "exit %d: %s" % (code, err.strip()))
    check(out == b"", where, "wrote %r to standard output" % out[:80])


def expect_runs(case, args):
    code, out, err = run(args)
    check(code == 0, "%s [%s]" % (case, show(args)), "exit %d: %s" % (code, err.strip()))
    return out, err


work = tempfile.mkdtemp(prefix="wma-options-")
os.chdir(work)  # short relative names, shown whole in every message
with open(BARS_FILE, "w") as f:
    f.write("Date,Open,High,Low,Close,Volume\n"
            "d1,10,12,9,11,100\n"
            "d2,11,11.5,10,10.5,200\n"
            "d3,10.5,13,10.5,12.5,300\n")
BAR_COUNT = 3
os.symlink("/dev/stdout", "stdout.link")
os.symlink("/proc/self/fd/1", "fd1.link")
TABLE, _ = expect_runs("the plain run", [BARS_FILE])
check(TABLE.count(b"\n") == BAR_COUNT + 1, "the plain run", "table %r" % TABLE)

# --- Ranges of whole numbers -------------------------------------------------

def texts_around(option):
    """Both ends of the range, one past each, far past each, with one plus,
    with two signs, minus zero, and texts that are no number at all."""
    values = {option.least, option.least + 1, option.most - 1, option.most, option.least - 1, option.most + 1,
              option.least - FAR, option.most + FAR, 0}
    texts = set()
    for value in values:
        texts.add(str(value))
        if value >= 0:
            texts.add("+" + str(value))
        magnitude = str(abs(value))
        for signs in ("++", "+-", "-+", "--"):
            texts.add(signs + magnitude)
    texts |= {"-0", "+0", "", "+", "-", "x", "1.5", "1e3", "0x10", " 1", "1 ", "1x"}
    return sorted(texts)


for option in OPTIONS:
    if option.kind not in ("whole", "whole pair"):
        continue
    for text in texts_around(option):
        value = whole_number(text)
        in_range = value is not None and option.least <= value <= option.most
        for position in ((0, 1) if option.kind == "whole pair" else (0,)):
            case = "range of %s%s, '%s'" % (option.name, " (LAST)" if position else "", text)
            args = option.given(text, position)
            if position and re.match(r"-[^0-9]", text):
                # CLI11 ends a list of values at what reads as an option.
                expect_usage(case, args + [MISSING], option.values_missing())
            elif not in_range:
                expect_usage(case, args + [MISSING], option.range_message(text))
            elif value in option.refused_in_range:
                expect_usage(case, args + [MISSING], "%s: %s" % (option.name, option.refused_in_range[value]))
            else:
                expect_accepted(case, args)

# What an accepted value does, on three bars: the ticks and the history make
# the run live, with the calls the model counts; the threads leave the table
# as it is; the start bar leaves the bars before it without a plot.
LIVE_CASES = [
    ([], {}),
    (["--live"], {"live": True}),
    (["--ticks", "1"], {"live": True}),
    (["--ticks", "2"], {"live": True, "ticks": 2}),
    (["--ticks", "+3"], {"live": True, "ticks": 3}),
    (["--live", "--ticks", "2"], {"live": True, "ticks": 2}),
    (["--live-from", "0"], {"live": True, "history": 0}),
    (["--live-from", "+0"], {"live": True, "history": 0}),
    (["--live-from", "-0"], {"live": True, "history": 0}),
    (["--live-from", "0", "--ticks", "2"], {"live": True, "history": 0, "ticks": 2}),
    (["--live-from", "1"], {"live": True, "history": 1}),
    (["--live-from", "+2"], {"live": True, "history": 2}),
    (["--live-from", "3"], {"live": True, "history": 3}),
    (["--live-from", "1", "--ticks", "2"], {"live": True, "history": 1, "ticks": 2}),
]
for args, how in LIVE_CASES:
    out, err = expect_runs("calls", args + [BARS_FILE])
    calls = re.search(r"Execute calls (\d+),", err)
    expected = execute_calls(BAR_COUNT, **how)
    check(calls is not None and int(calls.group(1)) == expected, "calls [%s]" % show(args),
          "summary %r, expected %d calls" % (err.strip(), expected))
    check(out == TABLE, "calls [%s]" % show(args), "another table")
for history in (BAR_COUNT + 1, SIZE_MOST):
    expect_usage("history beyond the bars", ["--live-from", str(history), BARS_FILE],
                 "--live-from: %d is beyond the %d bars of the input" % (history, BAR_COUNT))

for threads in ("1", "+1", "2", "64", "+64"):
    out, _ = expect_runs("threads", ["--threads", threads, BARS_FILE])
    check(out == TABLE, "threads %s" % threads, "another table")

for start in ("0", "1", "+2", "3", "2147483647", "+2147483647", "-1", "-2147483648"):
    out, _ = expect_runs("start bar", ["--start-bar", start, BARS_FILE])
    # The formula runs from the start bar (from bar 0 when it is negative)
    # to the last; started past the last, it plots no line at all.
    header, *rows = out.decode().splitlines() or [""]
    check(len(rows) == BAR_COUNT, "start bar %s" % start, "table %r" % out)
    first = max(int(start), 0)
    if first >= BAR_COUNT:
        check(header == "bar,date,close", "start bar %s" % start, "header %r" % header)
    else:
        unplotted = sum(1 for row in rows if row.endswith(","))
        check(header == "bar,date,close,WMA" and unplotted == first, "start bar %s" % start,
              "header %r, %d bars without a plot" % (header, unplotted))

# --- --format: the names, exactly so; the table each gives ---------------

FORMAT = BY_NAME["--format"]
for text in ("", "CSV", "Jsonl", "json", "csv ", " jsonl", "csv,jsonl", "tsv", "jsonl2", "-"):
    expect_usage("--format '%s'" % text, ["--format", text, MISSING], FORMAT.name_message(text))
for text in FORMAT.names:
    expect_accepted("--format %s" % text, ["--format", text])
out, _ = expect_runs("--format csv", ["--format", "csv", BARS_FILE])
check(out == TABLE, "--format csv", "another table than the default")
out, _ = expect_runs("--format jsonl", ["--format", "jsonl", BARS_FILE])
# The rows' contents are table_test.py's; here, one object a bar and no header.
check(out.count(b"\n") == BAR_COUNT and out.startswith(b'{"bar":0,'), "--format jsonl", "table %r" % out[:80])
# The chart is the same whatever the table's format.
charts = {}
for text in FORMAT.names:
    expect_runs("--format %s with a chart" % text, ["--format", text, "-o", "/dev/null", "--chart", CHART, BARS_FILE])
    charts[text] = open(CHART, "rb").read() if os.path.exists(CHART) else None
    if os.path.exists(CHART):
        os.remove(CHART)
check(charts["csv"] is not None and len(set(charts.values())) == 1, "--format and --chart", "the charts differ")

# --- --length: every real, as the chart's legend shows what was read -------

LENGTHS = ["9", "+9", "2.5", "+2.5", "-0.5", "0", "-0", "+0", "1e3", "1E3", "5.", ".5", "nan", "+nan", "inf",
           "+inf", "-inf", "1.7976931348623157e308", "+1.7976931348623157e308", "-1.7976931348623157e308",
           "1.7976931348623158e308", "1.7976931348623159e308", "-1.7976931348623159e308", "1e309", "+1e309",
           "5e-324", "4.9406564584124654e-324", "-5e-324", "3e-324", "2.4703282292062328e-324",
           "2.4703282292062327e-324", "1e-400", "-1e-400", "+1e-400", "", "abc", "+", "-", "+-1", "-+1", "++1", "--1",
           "+-inf", "--inf", "1,5", "0x10", " 1", "1 ", "1e", "e5", "."]


def same_double(a, b):
    return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))


for text in LENGTHS:
    verdict, value = real_number(text)
    case = "--length '%s'" % text
    if verdict == "not a number":
        expect_usage(case, ["--length", text, MISSING], "--length: '%s' is not a number" % text)
    elif verdict == "out of range":
        expect_usage(case, ["--length", text, MISSING], "--length: '%s' is out of the range of a double" % text)
    else:
        if os.path.exists(CHART):
            os.remove(CHART)
        expect_runs(case, ["--length", text, "-o", "/dev/null", "--chart", CHART, BARS_FILE])
        legend = re.search(r"\(Length ([^)]*)\)", open(CHART).read()) if os.path.exists(CHART) else None
        read = float(legend.group(1)) if legend else None
        check(read is not None and same_double(read, value), case, "read as %s, expected %r" %
              (legend.group(1) if legend else "nothing", value))

# --- --bar-interval: every unit at both ends of its range ------------------

DURATIONS = ["", "s", "1", "0s", "00ms", "-0s", "-1s", "+1s", "++1s", "+-1s", "1 s", " 1s", "1s ", "1.5s", "1e3s",
             "1S", "1MS", "1sec", "1min", "1us", "1ns", "1w", "1y", "1ms5", "1dd", "0x10s", "01m", "99" * 15 + "s"]
for unit, nanoseconds in UNIT_NANOSECONDS.items():
    most = (2**63 - 1) // nanoseconds
    DURATIONS += ["1" + unit, "2" + unit, "+1" + unit, "0" + unit, "%d%s" % (most, unit), "%d%s" % (most + 1, unit)]
for text in DURATIONS:
    case = "--bar-interval '%s'" % text
    if duration(text) is None:
        expect_usage(case, ["--bar-interval", text, MISSING], duration_message(text))
    else:
        expect_accepted(case, ["--bar-interval", text])
expect_usage("--bar-interval with --ticks", ["--bar-interval", "1s", "--ticks", "2", MISSING],
             pattern="(--bar-interval excludes --ticks|--ticks excludes --bar-interval)")

# --- Needs and excludes ----------------------------------------------------

WINDOW_VALUES = {"--chart-last": ["2"], "--chart-bars": ["0", "1"], "--chart-dates": ["d1", "d2"]}
for name in WINDOWS:
    option = BY_NAME[name]
    expect_usage("needs", [name] + WINDOW_VALUES[name] + [BARS_FILE], "%s requires %s" % (name, option.needs))
    expect_runs("needs, given", ["--chart", CHART, "-o", "/dev/null", name] + WINDOW_VALUES[name] + [BARS_FILE])
    for other in option.excludes:
        # CLI11 names the pair in an order of its own.
        either = "(%s excludes %s|%s excludes %s)" % (name, other, other, name)
        expect_usage("excludes", ["--chart", CHART, name] + WINDOW_VALUES[name] + [other] + WINDOW_VALUES[other] +
                     [BARS_FILE], pattern=either)
expect_usage("excludes, all three", ["--chart", CHART] + sum(([n] + WINDOW_VALUES[n] for n in WINDOWS), []) +
             [BARS_FILE], pattern="(--chart-[a-z]+) excludes (--chart-[a-z]+)")

# --- Standard output, by every name, on both outputs -------------------------

SPELLINGS = ["-", "/dev/stdout", "/proc/self/fd/1", "/dev/fd/1", "stdout.link", "fd1.link"]


def outputs_refusal(table, chart):
    """The message for -o table (None: not given) beside --chart chart, both
    standard output."""
    table_is_stdout_by_dash = table in (None, "-")
    if chart == "-":
        if table_is_stdout_by_dash:
            return "--chart: '-' is standard output, where the table goes; name a file for the table with -o"
        return "-o: '%s' is standard output, where the chart goes" % table
    if table_is_stdout_by_dash:
        return "--chart: '%s' is standard output, where the table goes" % chart
    return "-o and --chart name the same file, '%s'" % chart


for spelling in SPELLINGS:
    out, err = expect_runs("-o %s" % spelling, ["-o", spelling, BARS_FILE])
    check(out == TABLE, "-o %s" % spelling, "standard output holds %r" % out[:80])
    check(err.count("\n") == 1 and err.startswith("wma-run: bars 3,"), "-o %s" % spelling, "stderr %r" % err)
    out, _ = expect_runs("-o %s, chart to a file" % spelling, ["-o", spelling, "--chart", CHART, BARS_FILE])
    check(out == TABLE, "-o %s --chart FILE" % spelling, "standard output holds %r" % out[:80])
    check(open(CHART, "rb").read().startswith(b"<?xml"), "-o %s --chart FILE" % spelling, "no chart in the file")
    if os.path.exists("t.csv"):
        os.remove("t.csv")
    out, _ = expect_runs("--chart %s, table to a file" % spelling, ["-o", "t.csv", "--chart", spelling, BARS_FILE])
    check(out.startswith(b"<?xml") and out.rstrip().endswith(b"</svg>"), "--chart %s -o FILE" % spelling,
          "standard output holds %r" % out[:80])
    check(os.path.exists("t.csv") and open("t.csv", "rb").read() == TABLE, "--chart %s -o FILE" % spelling,
          "the table file differs")
    # Refused before anything is read: the input is missing.
    expect_usage("chart on standard output beside the table", ["--chart", spelling, MISSING],
                 outputs_refusal(None, spelling))
    for table in SPELLINGS:
        expect_usage("both on standard output", ["-o", table, "--chart", spelling, MISSING],
                     outputs_refusal(table, spelling))

# --- Every other usage error -----------------------------------------------

for name in FILE_NAMES:
    args = [""] if name == "BARS" else [name, "", BARS_FILE]
    expect_usage("empty name", args, "%s: the file name is empty" % name)
expect_usage("no BARS", [], "BARS is required")
expect_usage("no BARS", ["--live"], "BARS is required")
expect_usage("unknown option", ["--frobnicate", BARS_FILE], "The following argument was not expected: --frobnicate")
expect_usage("unknown option", ["-x", BARS_FILE], "The following argument was not expected: -x")
expect_usage("two inputs", [BARS_FILE, "second.csv"], "The following argument was not expected: second.csv")
for option in OPTIONS:
    if option.kind == "flag":
        continue
    values = option.sample_values()
    # A value left out: at the end of the line, or the last of a pair
    # before another option or before BARS.
    expect_usage("missing value", [BARS_FILE] + option.context() + [option.name], option.values_missing())
    if option.kind.endswith("pair"):
        for args in ([BARS_FILE] + option.context() + [option.name, values[0]],
                     option.context() + [option.name, values[0], "--live", BARS_FILE],
                     option.context() + [option.name, values[0], BARS_FILE]):
            expect_usage("one of a pair", args, option.values_missing())
    # Given more than once, with the same or other values, by each spelling
    # CLI11 takes: "--name VALUE", "--name=VALUE" (a single value), "-nVALUE".
    spellings = [[option.name] + values]
    if len(values) == 1:
        spellings.append([option.name + "=" + values[0]] if option.name.startswith("--") else
                         [option.name + values[0]])
    for first in spellings:
        for second in spellings:
            for times in (2, 3):
                args = option.context() + first + second + (second if times == 3 else []) + [MISSING]
                expect_usage("given %d times" % times, args, option.given_again(times))
    # The value forgotten: the option takes BARS for its value, and that
    # value is what is refused, BARS missing only after it.
    if option.kind == "whole":
        expect_usage("BARS as the value", option.context() + [option.name, BARS_FILE],
                     option.range_message(BARS_FILE))
    elif option.kind == "duration":
        expect_usage("BARS as the value", option.context() + [option.name, BARS_FILE], duration_message(BARS_FILE))
    elif option.kind == "real":
        expect_usage("BARS as the value", option.context() + [option.name, BARS_FILE],
                     "%s: '%s' is not a number" % (option.name, BARS_FILE))
    elif option.kind == "name":
        expect_usage("BARS as the value", option.context() + [option.name, BARS_FILE],
                     option.name_message(BARS_FILE))
    elif option.kind == "file":
        expect_usage("BARS as the value", option.context() + [option.name, BARS_FILE], "BARS is required")
# The window is checked against itself before the input is read, and
# against the bars once they are; a refused window writes no chart.
if os.path.exists(CHART):
    os.remove(CHART)
expect_usage("reversed bars", ["--chart", CHART, "--chart-bars", "2", "1", MISSING],
             "--chart-bars: the first bar, 2, comes after the last, 1")
expect_usage("last bars beyond the input", ["--chart", CHART, "--chart-last", str(BAR_COUNT + 1), BARS_FILE],
             "--chart-last: the last %d bars asked for, and the input has %d" % (BAR_COUNT + 1, BAR_COUNT))
expect_usage("bars beyond the input", ["--chart", CHART, "--chart-bars", "0", str(BAR_COUNT), BARS_FILE],
             "--chart-bars: bar %d is past the input's last bar, %d" % (BAR_COUNT, BAR_COUNT - 1))
expect_usage("a date no bar has", ["--chart", CHART, "--chart-dates", "d1", "d9", BARS_FILE],
             "--chart-dates: no bar is dated 'd9'")
check(not os.path.exists(CHART), "refused windows", "a refused run wrote its chart")

# --- --help and --version --------------------------------------------------

def section(path, heading):
    """The lines under "## HEADING" of a Markdown file, up to the next such
    heading; None when it has no such heading."""
    lines = open(path, encoding="utf-8").read().split("\n")
    if "## " + heading not in lines:
        return None
    rest = lines[lines.index("## " + heading) + 1:]
    return rest[:next((i for i, line in enumerate(rest) if line.startswith("## ")), len(rest))]


def first_block(lines):
    """The text of the first fenced block among lines, or None."""
    fences = [i for i, line in enumerate(lines) if line.startswith("```")]
    return "".join(line + "\n" for line in lines[fences[0] + 1:fences[1]]) if len(fences) >= 2 else None


def listed_options(help_text):
    """The options a usage text lists: "--length X", "-h,--help", ..."""
    return set(re.findall(r"^  (-\S+(?: [A-Z]+)*)  ", help_text, re.M))


_, out, _ = run(["--help"])
HELP = out.decode()
usage = section(USAGE_DOCUMENT, "Usage")
documented = first_block(usage) if usage is not None else None
if documented is None:
    check(False, "the usage block", "%s has no fenced block under '## Usage'" % USAGE_DOCUMENT)
else:
    diff = "".join(difflib.unified_diff(documented.splitlines(True), HELP.splitlines(True),
                                        "the block in " + USAGE_DOCUMENT, "wma-run --help"))
    check(documented == HELP, "the usage block", "differs from --help; put its output there:\n" + diff)
HELP_OPTIONS = {option.spelling() for option in OPTIONS} | {"-h,--help", "--version"}
check(listed_options(HELP) == HELP_OPTIONS, "the options --help lists",
      "%s; the table has %s" % (sorted(listed_options(HELP)), sorted(HELP_OPTIONS)))
# The document's table of exit codes has the codes --help names, in order.
errors = section(USAGE_DOCUMENT, "Errors and exit codes") or []
document_codes = [m.group(1) for m in (re.match(r"\| ([0-9]+) \|", line) for line in errors) if m]
help_codes = re.findall(r"\b([0-9]) [a-z]", " ".join(HELP.split()).split("Exit codes:", 1)[-1])
check(["0"] + document_codes == help_codes, "the exit codes",
      "the document's table has %s, --help %s" % (document_codes, help_codes))
for flag in ("--help", "-h"):
    code, out, err = run([flag])
    text = out.decode()
    check(code == 0 and err == "", flag, "exit %d, stderr %r" % (code, err))
    check("Usage: wma-run [OPTIONS] BARS" in text, flag, "no usage line")
    for option in OPTIONS + [Option("--help", "flag"), Option("--version", "flag")]:
        check(re.search(r"^  (-h,)?%s  " % re.escape(option.spelling()), text, re.M) is not None, flag,
              "does not describe %s" % option.spelling())
    # The exit codes, in order.
    check(re.search(r"Exit codes: 0 done, 1 [^,]+, 2 bad usage, 3 [^,]+, 4 [^,]+, 5 [^,]+, 6 [^,]+, 7 [^.]+\.",
                    " ".join(text.split())) is not None, flag, "the exit codes are not listed")
# The default of --threads: the usage document and --help name one cap.
readme_threads = re.search(r"^  --threads N .*?(?=^  -)", (documented or "") + "\n  -", re.M | re.S).group(0)
help_threads = re.search(r"^  --threads N .*?(?=^  -)", run(["--help"])[1].decode(), re.M | re.S).group(0)
caps = [re.findall(r"the CPUs this process may run on, at most (\d+)", " ".join(text.split()))
        for text in (readme_threads, help_threads)]
check(len(caps[0]) == 1 and caps[0] == caps[1], "the --threads default", "docs/wma-run.md %s, --help %s" % tuple(caps))
code, out, err = run(["--version"])
check((code, out, err) == (0, ("wma-run %s\n" % VERSION).encode(), ""), "--version", "gave %r" % ((code, out, err),))

for failure in failures:
    print("FAIL: " + failure)
print("%d of %d checks failed" % (len(failures), checks) if failures else "all %d checks passed" % checks)
sys.exit(1 if failures else 0)
