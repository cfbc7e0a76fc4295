#!/usr/bin/env python3
"""The progress line is drawn on a terminal, but never on the terminal
where the table goes, where it would fall among the rows.

Runs the tests' build of wma-run, whose progress line is drawn at once
(WMA_TEST_PROGRESS_AT_ONCE), with standard error on a pseudo-terminal and
standard output on the same one, or elsewhere.
Usage: progress_terminal_test.py WMA_RUN_TEST_SEAMS SAMPLE
"""
import os
import pty
import subprocess
import sys
import tempfile

run, sample = sys.argv[1], sys.argv[2]
PROGRESS = b"wma-run: reading"


def terminal_output(arguments, table_to_terminal):
    """What the terminal shows of a run: its standard error, and its
    standard output when table_to_terminal."""
    master, slave = pty.openpty()
    environment = dict(os.environ, WMA_TEST_PROGRESS_AT_ONCE="1")
    with tempfile.TemporaryFile() as elsewhere:
        process = subprocess.Popen([run] + arguments, stdin=subprocess.DEVNULL,
                                   stdout=slave if table_to_terminal else elsewhere, stderr=slave,
                                   env=environment)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's last writer has gone
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        status = process.wait()
    if status != 0:
        sys.exit(f"FAIL: wma-run {' '.join(arguments)} exited {status}: {shown[-300:]!r}")
    return shown


failures = []
with tempfile.TemporaryDirectory() as work:
    table = os.path.join(work, "table.csv")
    cases = [
        ("the table on the same terminal", [sample], True, False),
        ("the table elsewhere", [sample], False, True),
        ("the table in a file, standard output the same terminal", [sample, "-o", table], True, True),
        ("the chart on the same terminal", [sample, "-o", table, "--chart", "-"], True, False),
    ]
    for what, arguments, table_to_terminal, drawn in cases:
        shown = terminal_output(arguments, table_to_terminal)
        if (PROGRESS in shown) != drawn:
            failures.append(f"{what}: the progress line was {'not ' if drawn else ''}drawn")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
