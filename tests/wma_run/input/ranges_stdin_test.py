"""Standard input redirected from a file is read in ranges from where it
stands when wma-run starts, which need not be the file's first byte: a
caller may have read a preamble from it. The table must be the one of the
same bytes in a file of their own, read in one pass, and so must an error's
line and column, counted from where standard input stood.

Usage: ranges_stdin_test.py WMA_RUN_WITH_TEST_SEAMS
"""

import os
import subprocess
import sys
import tempfile

RUNNER = sys.argv[1]
failures = []


def run(arguments, stdin=None, ranges=None):
    env = dict(os.environ)
    if ranges is not None:
        env["WMA_TEST_READ_RANGE"] = str(ranges)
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

for failure in failures:
    print("FAIL: " + failure)
print("%d failures" % len(failures) if failures else "all checks passed")
sys.exit(1 if failures else 0)
