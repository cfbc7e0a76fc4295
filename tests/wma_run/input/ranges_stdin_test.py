"""Standard input redirected from a file is read in ranges from where it
stands when wma-run starts, which need not be the file's first byte: a
caller may have read a preamble from it. The table must be the one of the
same bytes in a file of their own, read in one pass, and so must an error's
line and column, counted from where standard input stood.

Standard input through a pipe is read in blocks, on the threads too: its
table must equal the file's byte for byte, at one thread and at several, in
blocks of a few bytes and in blocks of the size it chooses, and when its
reader runs out of room for blocks or its threads out of memory; an error
must be the one pass's, message, line, column and exit code. Blank lines
before the header are let go as they are read, not held.

Usage: ranges_stdin_test.py WMA_RUN_WITH_TEST_SEAMS
"""

import os
import subprocess
import sys
import tempfile

RUNNER = sys.argv[1]
failures = []


def run(arguments, stdin=None, ranges=None, piped=None, seams=None):
    env = dict(os.environ)
    if ranges is not None:
        env["WMA_TEST_READ_RANGE"] = str(ranges)
    env.update(seams or {})
    if piped is not None:
        # Through a pipe that cat fills as it goes, not a file.
        cat = subprocess.Popen(["cat", piped], stdout=subprocess.PIPE)
        done = subprocess.run([RUNNER] + arguments, stdin=cat.stdout, capture_output=True, env=env, timeout=120)
        cat.stdout.close()
        cat.wait()
        return done.returncode, done.stdout, done.stderr.decode().replace("standard input", "INPUT")
    done = subprocess.run([RUNNER] + arguments, stdin=stdin, capture_output=True, env=env, timeout=60)
    return done.returncode, done.stdout, done.stderr.decode().replace("standard input", "INPUT")


# Rows of every width, a quoted date spanning lines, CRLF and blank lines,
# so that the cuts of ranges of 7 bytes fall everywhere.
rows = "".join("%d-01-%02d,%d.%d%s" % (2000 + i, i % 28 + 1, i, i % 10, "\r\n" if i % 3 else "\n")
               for i in range(300))
good = "Date,Close\n" + rows + '"multi\nline",5\n\n' + rows
bad = "Date,Close\n" + rows + "2001-01-01,oops\n" + rows
preamble = "# a preamble the caller reads first\n" * 3

with tempfile.TemporaryDirectory() as folder:
    for name, text in (("good", good), ("bad", bad)):
        plain = os.path.join(folder, name + ".csv")
        with open(plain, "w", newline="") as out:
            out.write(text)
        expected = run(["--threads", "1", plain])
        expected = (expected[0], expected[1], expected[2].replace(plain, "INPUT"))
        if name == "good" and expected[0] != 0:
            failures.append("the good file failed on one pass: %r" % (expected,))
        if name == "bad" and (expected[0] != 1 or ":302:12:" not in expected[2]):
            failures.append("the bad file's error is not at 302:12: %r" % (expected,))
        stacked = os.path.join(folder, name + "-after-preamble.csv")
        with open(stacked, "w", newline="") as out:
            out.write(preamble + text)
        for ranges in (7, 100):
            with open(stacked, "rb") as source:
                source.seek(len(preamble))
                got = run(["--threads", "4", "-"], stdin=source, ranges=ranges)
            if got != expected:
                failures.append("%s after a preamble, ranges of %d: %r, expected %r" % (name, ranges, got[::2],
                                                                                       expected[::2]))

# A pipe of more than the bytes read in one pass whatever the threads, so
# that it is read in blocks of the size chosen for it, with quoted dates
# spanning lines (one in a thousand rows, so the bad row near its end is
# on line 1 + 200000 + 200 + 1) for the error case.
large_rows = "".join('%s,%d.5\n' % ('"d\n%d"' % i if i % 1000 == 0 else "2020-01-%02d" % (i % 28 + 1), i % 997)
                     for i in range(200000))
large_good = "Date,Close\n" + large_rows
large_bad = "Date,Close\n" + large_rows + "2020-01-01,1e\n" + large_rows[:1000]
OUT_OF_ROOM = [{"WMA_TEST_PIPE_BLOCKS": "0"}, {"WMA_TEST_PIPE_BLOCKS": "9"},
               {"WMA_TEST_READER_OUT_OF_MEMORY": "workers"}, {"WMA_TEST_READER_OUT_OF_MEMORY": "0,1@3"},
               {"WMA_TEST_THREADS_THAT_START": "0"}]

with tempfile.TemporaryDirectory() as folder:
    for name, text, error in (("good", good, None), ("bad", bad, ":302:12:"), ("large", large_good, None),
                              ("large bad", large_bad, ":200202:12: Close is not a number")):
        plain = os.path.join(folder, "input.csv")
        with open(plain, "w", newline="") as out:
            out.write(text)
        expected = run(["--threads", "1", plain, "-o", "-"])
        expected = (expected[0], expected[1], expected[2].replace(plain, "INPUT"))
        # Stated from the text: a good input's table has a row a bar, a bad
        # one fails at its bad row with the input's own exit code.
        if error is None and (expected[0] != 0 or expected[1].count(b"\n") < text.count(",") // 2):
            failures.append("%s failed on one pass: %r" % (name, expected[::2]))
        if error is not None and (expected[0] != 1 or error not in expected[2] or expected[1]):
            failures.append("%s: the error is not at %s: %r" % (name, error, expected[::2]))
        tries = [("threads 1", ["--threads", "1"], None, None), ("threads 4", ["--threads", "4"], None, None),
                 ("default threads", [], None, None)]
        if len(text) < 100000:
            tries += [("blocks of %d" % block, ["--threads", "4"], block, None) for block in (7, 100)]
            tries += [("blocks of 7, %r" % seam, ["--threads", "4"], 7, seam) for seam in OUT_OF_ROOM]
        else:
            tries += [("%r" % seam, ["--threads", "4"], None, seam) for seam in OUT_OF_ROOM]
        for label, threads, block, seam in tries:
            got = run(threads + ["-", "-o", "-"], ranges=block, piped=plain, seams=seam)
            if got != expected:
                failures.append("%s through a pipe, %s: %r, expected %r" % (name, label, (got[0], got[1][:200], got[2]),
                                                                         (expected[0], expected[1][:200],
                                                                          expected[2])))



# Measures one run from a small process of its own: a child's peak starts
# at its parent's size (the kernel keeps it across exec), and this script
# grows large.
MEASURE = """
import os, subprocess, sys
runner, path, table = sys.argv[1:]
cat = subprocess.Popen(["cat", path], stdout=subprocess.PIPE)
with open(table, "wb") as out:
    child = subprocess.Popen([runner, "-", "-o", "-"], stdin=cat.stdout, stdout=out, stderr=subprocess.DEVNULL)
cat.stdout.close()
_, status, usage = os.wait4(child.pid, 0)
cat.wait()
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss * 1024)
"""


def peak_through_pipe(path):
    """(exit code, table, peak resident bytes) of the default threads over a
    pipe that cat fills from path, the peak the kernel's count (wait4)."""
    table = path + ".table"
    done = subprocess.run([sys.executable, "-c", MEASURE, RUNNER, path, table], capture_output=True, text=True,
                          check=True, timeout=120)
    code, peak = map(int, done.stdout.split())
    with open(table, "rb") as made:
        return code, made.read(), peak


# Blank lines before the header are read once and let go: 64 MiB of them
# through a pipe cost the run no more than a few blocks beside the same
# rows without them, and the table is the same.
with tempfile.TemporaryDirectory() as folder:
    plain = os.path.join(folder, "rows.csv")
    padded = os.path.join(folder, "padded.csv")
    with open(plain, "w", newline="") as out:
        out.write(large_good)
    with open(padded, "w", newline="") as out:
        out.write((" " * 1023 + "\n") * (64 << 10) + large_good)
    base, padded_run = peak_through_pipe(plain), peak_through_pipe(padded)
    if padded_run[:2] != base[:2] or base[0] != 0:
        failures.append("blank lines before the header through a pipe change the table: exit %d, %d bytes; "
                        "expected exit %d, %d bytes" % (padded_run[0], len(padded_run[1]), base[0], len(base[1])))
    if padded_run[2] - base[2] > 16 << 20:
        failures.append("64 MiB of blank lines through a pipe held %.1f MiB more than none" %
                        ((padded_run[2] - base[2]) / 2**20))

for failure in failures:
    print("FAIL: " + failure)
print("%d failures" % len(failures) if failures else "all checks passed")
sys.exit(1 if failures else 0)
