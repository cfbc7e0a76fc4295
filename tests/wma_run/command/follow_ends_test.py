#!/usr/bin/env python3
"""wma-run --follow: where its table goes, what ends it, what waiting costs.

- -o FILE: FILE is replaced by a new file holding the header once the first
  line is made, then each line is appended and flushed as it is made: the
  test reads FILE while the run goes on and sees each line before it writes
  the next row. The file's mode follows -o's rules: a new file gets what
  the umask leaves of 666, a replaced one keeps its own.
- A run that fails once -o FILE is in place leaves the lines written so far
  there, and its message says the table there is incomplete; one that fails
  before leaves FILE as it was, and says nothing of it.
- SIGINT, SIGHUP and SIGTERM each end a run as its input's end does: the
  last bar closed, the summary, exit 0; one ignored at the start stays
  ignored and the run goes on answering rows.
- A second ending signal while the run is ending ends it as an interrupt
  does: it dies of the signal. So does an ending signal that comes before
  the history's lines are out (its call takes long, through a plug-in that
  takes two seconds over it): -o FILE then stays as it was.
- A waiting run, on a file and on a pipe, uses at most 2% of the wall
  time in CPU time (utime + stime from /proc/PID/stat).
Every process has a time limit of its own (LIMIT, or a deadline).

Usage: follow_ends_test.py WMA_RUN NEGATIVE_CLOSE_PLUGIN SLOW_HISTORY_PLUGIN [signals-wait-for-writes]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from follow_lines import read_line

run, negative_close_plugin, slow_history_plugin = sys.argv[1], sys.argv[2], sys.argv[3]
signals_wait_for_writes = sys.argv[4:] == ["signals-wait-for-writes"]
failures = []
LIMIT = 20  # seconds any one process may take
WAIT = 5  # seconds a line may take to appear


def check(ok, what):
    if not ok:
        failures.append(what)


HEADER = "Date,Close\n"


def row(bar):
    return "2024-03-%02d,%d\n" % (bar + 1, bar + 10)


def wait_for_lines(path, count, deadline):
    """FILE's lines once it holds count of them, or what it holds at the deadline."""
    lines = []
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            lines = []
        if len(lines) >= count:
            break
        time.sleep(0.005)
    return lines


def end(proc, what, sig=signal.SIGTERM):
    proc.send_signal(sig)
    try:
        out, err = proc.communicate(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        check(False, "%s: did not end" % what)
    return out, err


# -o FILE: each line in FILE before the next row; the mode as -o makes it.
# Each case: the mode FILE has before the run (None: no file), the umask,
# the mode FILE has once replaced.
MODE_CASES = [(None, 0o022, 0o644), (None, 0o077, 0o600), (0o640, 0o077, 0o640), (0o666, 0o022, 0o666)]
for before, mask, after in MODE_CASES:
    what = "-o: before %s, umask %03o" % (oct(before) if before is not None else "none", mask)
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "table.csv")
        if before is not None:
            with open(table, "w") as f:
                f.write("old\n")
            os.chmod(table, before)
        proc = subprocess.Popen([run, "--follow", "-", "-o", table], stdin=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=lambda m=mask: os.umask(m))
        proc.stdin.write(HEADER.encode())
        proc.stdin.flush()
        for bar in range(4):
            proc.stdin.write(row(bar).encode())
            proc.stdin.flush()
            # The header, one forming line for the first bar; then a closed
            # and a forming line for each bar after it.
            lines = wait_for_lines(table, 2 + 2 * bar, time.monotonic() + WAIT)
            check(len(lines) == 2 + 2 * bar and lines[-1].startswith("%d," % bar) and lines[-1].endswith(",forming"),
                  "%s: bar %d's line not in the file in time: %r" % (what, bar, lines))
            check(lines[:1] != ["old"], "%s: the old file still in place" % what)
        check((os.stat(table).st_mode & 0o777) == after,
              "%s: mode %03o, not %03o" % (what, os.stat(table).st_mode & 0o777, after))
        proc.communicate(timeout=LIMIT)
        check(proc.returncode == 0, "%s: exit %r" % (what, proc.returncode))
        lines = open(table).read().splitlines()
        check(lines[0].endswith(",state") and lines[-1].startswith("3,") and lines[-1].endswith(",closed"),
              "%s: at the end: %r" % (what, lines))
        check(os.listdir(folder) == ["table.csv"], "%s: files left beside: %r" % (what, os.listdir(folder)))


# A failed run and -o FILE, through a plug-in that throws on a bar closing
# below zero. Each case: the rows, the lines FILE holds after the failure
# (None: the old file kept), whether the message names FILE incomplete.
FAILURE_CASES = [
    ([row(0), row(1), "2024-03-03,-5\n"], 4, True),
    (["2024-03-01,-5\n"], None, False),
]
for rows, lines_left, incomplete in FAILURE_CASES:
    what = "failure after %d rows" % (len(rows) - 1)
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "table.csv")
        with open(table, "w") as f:
            f.write("old\n")
        proc = subprocess.Popen([run, "--follow", "-", "-o", table, "--plugin", negative_close_plugin],
                                stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(HEADER.encode())
        for text in rows:
            proc.stdin.write(text.encode())
            proc.stdin.flush()
            time.sleep(0.05)
        _, err = proc.communicate(timeout=LIMIT)
        err = err.decode()
        check(proc.returncode == 4, "%s: exit %r: %r" % (what, proc.returncode, err))
        check("the plug-in's Execute threw: test plug-in: a close below zero" in err, "%s: %r" % (what, err))
        said = ("wma-run: %s: the table written there is incomplete\n" % table) in err
        check(said == incomplete, "%s: incomplete said %r: %r" % (what, said, err))
        held = open(table).read().splitlines()
        if lines_left is None:
            check(held == ["old"], "%s: the old file not kept: %r" % (what, held))
        else:
            check(len(held) == lines_left and held[-1].startswith("1,") and held[-1].endswith(",forming"),
                  "%s: the lines written so far not kept: %r" % (what, held))
        check(os.listdir(folder) == ["table.csv"], "%s: files left beside: %r" % (what, os.listdir(folder)))


def follow_file(folder, preexec=None):
    """A run following a file of a header and a row, once its history's line is out."""
    path = os.path.join(folder, "feed.csv")
    with open(path, "w") as f:
        f.write(HEADER + row(0))
    proc = subprocess.Popen([run, "--follow", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=preexec)
    deadline = time.monotonic() + WAIT
    got = [read_line(proc.stdout, deadline) for _ in range(2)]
    check(got[-1] is not None and got[-1].endswith(",forming\n"), "no history line: %r" % got)
    return proc, path


# Each ending signal ends a run as the input's end does.
ENDING = [signal.SIGINT, signal.SIGHUP, signal.SIGTERM]
for sig in ENDING:
    with tempfile.TemporaryDirectory() as folder:
        proc, _ = follow_file(folder)
        out, err = end(proc, sig.name, sig)
        check(proc.returncode == 0, "%s: exit %r: %r" % (sig.name, proc.returncode, err))
        check(out.decode().endswith(",closed\n"), "%s: the last bar not closed: %r" % (sig.name, out))
        check(err.decode().startswith("wma-run: bars 1, Execute calls 1,"), "%s: summary %r" % (sig.name, err))

# One ignored from the start stays ignored: the run answers the next row,
# and another ending signal ends it.
for sig in ENDING:
    with tempfile.TemporaryDirectory() as folder:
        proc, path = follow_file(folder, preexec=lambda s=sig: signal.signal(s, signal.SIG_IGN))
        proc.send_signal(sig)
        with open(path, "a") as f:
            f.write(row(1))
        deadline = time.monotonic() + WAIT
        got = [read_line(proc.stdout, deadline) for _ in range(2)]
        check(got[-1] is not None and got[-1].startswith("1,") and got[-1].endswith(",forming\n"),
              "%s ignored: the run stopped answering: %r" % (sig.name, got))
        other = signal.SIGTERM if sig != signal.SIGTERM else signal.SIGINT
        out, err = end(proc, sig.name + " ignored, then " + other.name, other)
        check(proc.returncode == 0, "%s ignored: exit %r: %r" % (sig.name, proc.returncode, err))

# An ending signal while the history is answered ends the run as a batch
# run's interrupt does: death by the signal, FILE as it was, no file beside.
for sig in ENDING:
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "feed.csv")
        with open(path, "w") as f:
            f.write(HEADER + row(0) + row(1))
        table = os.path.join(folder, "table.csv")
        with open(table, "w") as f:
            f.write("old\n")
        proc = subprocess.Popen([run, "--follow", path, "--plugin", slow_history_plugin, "-o", table],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.5)
        proc.send_signal(sig)
        try:
            proc.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
        check(proc.returncode == -sig, "%s during the history: exit %r, not death by it" % (sig.name, proc.returncode))
        with open(table) as f:
            check(f.read() == "old\n", "%s during the history: the table was changed" % sig.name)
        check(sorted(os.listdir(folder)) == ["feed.csv", "table.csv"],
              "%s during the history: files left beside: %r" % (sig.name, os.listdir(folder)))

# A second ending signal while the run is ending: rows come down a pipe,
# and the run, answering them, is held in a write to a pipe nobody reads;
# it is asked to end, and goes on answering the rows it has read, then
# asked again. A ThreadSanitizer
# build holds each signal back until the blocked write returns, and two of
# one kind held back are one: there the case cannot be made.
if signals_wait_for_writes:
    print("skipped: a second signal while ending (this build holds signals back during a write)")
else:
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "feed.csv")
        with open(path, "w") as f:
            # Without dates each row is a bar: far more lines than a pipe holds.
            f.write("Close\n" + "".join("%d\n" % i for i in range(20000)))
        feeder = subprocess.Popen(["cat", path], stdout=subprocess.PIPE)
        proc = subprocess.Popen([run, "--follow", "-"], stdin=feeder.stdout, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        feeder.stdout.close()
        time.sleep(0.5)
        proc.send_signal(signal.SIGTERM)
        time.sleep(0.3)
        check(proc.poll() is None, "second signal: the run ended before its lines were read")
        proc.send_signal(signal.SIGTERM)
        # Its lines are read from here on: a run that took the second signal
        # for nothing would now end normally.
        try:
            proc.communicate(timeout=LIMIT)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.communicate()
        check(proc.returncode == -signal.SIGTERM, "second signal: exit %r, not death by SIGTERM" % proc.returncode)
        feeder.kill()
        feeder.wait()


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the line.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def waiting_cost(proc, what):
    used = cpu_seconds(proc.pid)
    started = time.monotonic()
    time.sleep(2)
    wall = time.monotonic() - started
    used = cpu_seconds(proc.pid) - used
    check(used <= 0.02 * wall, "%s: %.3f s of CPU in %.3f s of waiting" % (what, used, wall))


# Waiting costs next to nothing, on a file and on a pipe.
if os.path.exists("/proc/self/stat"):
    with tempfile.TemporaryDirectory() as folder:
        proc, _ = follow_file(folder)
        waiting_cost(proc, "waiting on a file")
        end(proc, "waiting on a file")
    proc = subprocess.Popen([run, "--follow", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    proc.stdin.write((HEADER + row(0)).encode())
    proc.stdin.flush()
    got = [read_line(proc.stdout, time.monotonic() + WAIT) for _ in range(2)]
    check(got[-1] is not None, "waiting on a pipe: no line")
    waiting_cost(proc, "waiting on a pipe")
    proc.communicate(timeout=LIMIT)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
