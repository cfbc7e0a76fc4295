#!/usr/bin/env python3
"""wma-run --follow against its documented rules, with a model of its own.

- Follow equals batch: a feed (quoted fields, CRLF line ends, runs of rows
  of one time) written a byte at a time, through a file and through a pipe:
  the follow run's header and closed lines, the state column taken off,
  equal byte for byte the batch table of the feed with only the last row of
  each run of equal times kept (the reduction is the test's own); for
  trades with --bar-interval, the batch table of the same trades.
- A late trade mid-feed is reported in the batch reader's words, left out
  and counted as late.
- Each update's line can be read before the next row is written.
- Bad rows and rows out of order in the middle of a feed are reported and
  left out, the feed goes on, the summary counts them, the exit is 1.
- SIGTERM ends a run as its input's end does: the last bar closed, the
  summary, exit 0.
- --format jsonl lines read back by Python's json parser.
- --follow beside an option it excludes, and -o naming the followed file,
  are usage errors (exit 2).

Usage: follow_test.py WMA_RUN
"""
import csv
import io
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

from follow_lines import read_line

run = sys.argv[1]
failures = []
LIMIT = 20  # seconds any one process may take


def check(ok, what):
    if not ok:
        failures.append(what)


FEED = (
    'Date,Time,"Close"\r\n'
    '2024-01-02,09:30,1.5\r\n'
    '"2024-01-02","09:30",2\r\n'
    '2024-01-02,09:31,"3"\n'
    '2024-01-02,09:32,4\r\n'
    '2024-01-02,09:32,4.25\n'
    '"2024-01-02",09:32,"4.5"\r\n'
    '2024-01-03,,7\n'
    '2024-01-03,09:30,8\r\n'
)


def last_of_each_time(text):
    """The feed with only the last row of each run of rows of one time."""
    lines = text.splitlines(keepends=True)
    header, rows = lines[0], lines[1:]
    kept = []
    last_key = None
    for line in rows:
        date, tod, _ = next(csv.reader(io.StringIO(line)))
        key = (date, tod)
        if kept and key == last_key:
            kept[-1] = line
        else:
            kept.append(line)
        last_key = key
    return header + "".join(kept)


def batch_table(text, extra=()):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "reduced.csv")
        with open(path, "w", newline="") as f:
            f.write(text)
        done = subprocess.run([run, path] + list(extra), capture_output=True, timeout=LIMIT)
        check(done.returncode == 0, "batch run failed: %r" % done.stderr)
        return done.stdout.decode()


def closed_lines(stream):
    lines = stream.splitlines(keepends=True)
    out = []
    for i, line in enumerate(lines):
        if i == 0:
            check(line.endswith(",state\n"), "header without state: %r" % line)
            out.append(line[: -len(",state\n")] + "\n")
        elif line.endswith(",closed\n"):
            out.append(line[: -len(",closed\n")] + "\n")
        else:
            check(line.endswith(",forming\n"), "a line neither forming nor closed: %r" % line)
    return "".join(out)


def byte_by_byte(feed, write, pause=0.002):
    for i in range(len(feed)):
        write(feed[i : i + 1].encode())
        time.sleep(pause)


# Trades: a boundary hit exactly, fractions, equal times, an empty second,
# a quoted field, CRLF. Batch builds the same bars from every trade.
TRADES = (
    "Timestamp,Price,Size\r\n"
    "2024-01-02T09:30:00.250Z,10,1\n"
    '"2024-01-02T09:30:00.250Z",11,2\r\n'
    "2024-01-02T09:30:01Z,9,1\n"
    "2024-01-02T09:30:01.999999999Z,\"12\",3\n"
    "2024-01-02T09:30:03Z,8,1\r\n"
)

# Follow equals batch, through a file and through a pipe: (what is fed,
# wma-run's options, the batch run's input and options).
CASES = [
    ("bars", FEED, [], last_of_each_time(FEED), []),
    ("trades", TRADES, ["--bar-interval", "1s"], TRADES, ["--bar-interval", "1s"]),
]
for name, feed, extra, batch_input, batch_extra in CASES:
    expected = batch_table(batch_input, batch_extra)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "feed.csv")
        open(path, "wb").close()
        proc = subprocess.Popen([run, "--follow", path] + extra, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        with open(path, "ab", buffering=0) as f:
            byte_by_byte(feed, f.write)
        time.sleep(0.1)
        proc.send_signal(signal.SIGTERM)
        out, err = proc.communicate(timeout=LIMIT)
        check(proc.returncode == 0, "%s: file follow exit %r: %r" % (name, proc.returncode, err))
        check(closed_lines(out.decode()) == expected,
              "%s: file follow != batch:\n%s\n---\n%s" % (name, out.decode(), expected))

    proc = subprocess.Popen([run, "--follow", "-"] + extra, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    byte_by_byte(feed, lambda b: (proc.stdin.write(b), proc.stdin.flush()))
    out, err = proc.communicate(timeout=LIMIT)
    check(proc.returncode == 0, "%s: pipe follow exit %r: %r" % (name, proc.returncode, err))
    check(closed_lines(out.decode()) == expected,
          "%s: pipe follow != batch:\n%s\n---\n%s" % (name, out.decode(), expected))
    # One call a row, without history.
    summary = err.decode().strip().splitlines()[-1]
    check(("Execute calls %d," % (feed.count("\n") - 1)) in summary, "%s: calls: %r" % (name, summary))

expected = batch_table(last_of_each_time(FEED))

# A file's history: what it holds at the start, then rows appended.
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "feed.csv")
    cut = FEED.index("2024-01-02,09:32,4.25")
    with open(path, "w", newline="") as f:
        f.write(FEED[:cut])
    proc = subprocess.Popen([run, "--follow", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.3)
    with open(path, "a", newline="") as f:
        f.write(FEED[cut:])
    time.sleep(0.3)
    proc.send_signal(signal.SIGTERM)
    out, err = proc.communicate(timeout=LIMIT)
    check(proc.returncode == 0, "history follow exit %r" % proc.returncode)
    check(closed_lines(out.decode()) == expected, "history follow != batch:\n%s" % out.decode())
    summary = err.decode().strip().splitlines()[-1]
    # The history is one call, each row after it one more.
    rows_after = FEED[cut:].count("\n")
    check(("Execute calls %d," % (1 + rows_after)) in summary, "calls: %r" % summary)


# Each update's line is readable before the next row is written.
proc = subprocess.Popen([run, "--follow", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
proc.stdin.write(b"Date,Close\n")
proc.stdin.flush()
for bar in range(5):
    proc.stdin.write(("2024-02-%02d,%d\n" % (bar + 1, bar + 10)).encode())
    proc.stdin.flush()
    deadline = time.monotonic() + 2
    # The header then the forming line; later the last bar's closed line
    # then the new one's forming line.
    got = [read_line(proc.stdout, deadline) for _ in range(2)]
    check(got[-1] is not None and got[-1].startswith("%d," % bar) and got[-1].endswith(",forming\n"),
          "no forming line for bar %d in time: %r" % (bar, got))
proc.communicate(timeout=LIMIT)

# Bad rows and rows out of order mid-feed: left out, counted, exit 1.
feed = "Date,Close\n2024-01-01,1\n2024-01-02,x\n2023-12-31,5\n2024-01-02,2\n2024-01-02,3,4\n2024-01-03,6\n"
done = subprocess.run([run, "--follow", "-"], input=feed.encode(), capture_output=True, timeout=LIMIT)
err = done.stderr.decode()
check(done.returncode == 1, "bad rows exit %r" % done.returncode)
check('standard input:3:12: Close is not a number: "x": left out' in err, err)
check("standard input:4:1: the row's time 2023-12-31 00:00:00 is before the last bar's, 2024-01-01 00:00:00: left out"
      in err, err)
check("standard input:6:14: the row has 3 fields, the header 2: left out" in err, err)
check(err.strip().splitlines()[-1].endswith(", rows left out 3 (bad 2, out of order 1, late 0)"), err)
closed = [l for l in done.stdout.decode().splitlines() if l.endswith(",closed")]
check([l.split(",")[1] for l in closed] == ["2024-01-01", "2024-01-02", "2024-01-03"], "closed: %r" % closed)

# A late trade mid-feed: the batch reader's words, left out, counted; the
# bars go on as if it had not come.
feed = TRADES + "2024-01-02T09:30:02.5Z,99,1\n2024-01-02T09:30:03.5Z,7,1\n"
done = subprocess.run([run, "--follow", "-", "--bar-interval", "1s"], input=feed.encode(), capture_output=True,
                      timeout=LIMIT)
err = done.stderr.decode()
check(done.returncode == 1, "late trade exit %r" % done.returncode)
check("standard input:7:1: the row's time 2024-01-02 09:30:02.500 is before the last bar's, 2024-01-02 09:30:03: left out"
      in err, err)
check(err.strip().splitlines()[-1].endswith(", rows left out 1 (bad 0, out of order 0, late 1)"), err)
without_late = TRADES + "2024-01-02T09:30:03.5Z,7,1\n"
check(closed_lines(done.stdout.decode()) == batch_table(without_late, ["--bar-interval", "1s"]),
      "late trade: %s" % done.stdout.decode())

# JSON lines read back by a JSON parser.
done = subprocess.run([run, "--follow", "-", "--format", "jsonl"], input=FEED.encode(), capture_output=True,
                      timeout=LIMIT)
objects = [json.loads(line) for line in done.stdout.decode().splitlines()]
check(all(list(o)[-1] == "state" and o["state"] in ("forming", "closed") for o in objects), "jsonl: %r" % objects)
check(sum(o["state"] == "closed" for o in objects) == expected.count("\n") - 1, "jsonl closed lines")

# Usage errors.
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "feed.csv")
    with open(path, "w") as f:
        f.write(FEED)
    for extra in (["--ticks", "2"], ["--live"], ["--live-from", "1"], ["--start-bar", "1"],
                  ["--chart", os.path.join(folder, "c.svg")], ["-o", path]):
        done = subprocess.run([run, "--follow", path] + extra, capture_output=True, timeout=LIMIT)
        check(done.returncode == 2, "%r: exit %r" % (extra, done.returncode))
        check(extra[0].encode() in done.stderr, "%r: %r" % (extra, done.stderr))

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
