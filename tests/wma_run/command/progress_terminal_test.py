#!/usr/bin/env python3
"""The progress line is drawn only when standard error is a terminal, the
run lasts past the delay, and no output goes to a terminal, where it would
fall among the rows; once drawn, it is cleared before any message.

Runs the tests' build of wma-run, whose progress line is drawn at once
when WMA_TEST_PROGRESS_AT_ONCE is set, with standard error on a
pseudo-terminal or a file, and standard output on the same terminal or a
file.
Usage: progress_terminal_test.py WMA_RUN_TEST_SEAMS SAMPLE
"""
import fcntl
import os
import pty
import subprocess
import sys
import tempfile
import termios

run, sample = sys.argv[1], sys.argv[2]
PROGRESS = b"wma-run: reading"


def read_all(master):
    shown = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's last writer has gone
            break
        if not chunk:
            break
        shown += chunk
    return shown


def become_terminal_user(as_nobody):
    """In the child: the pseudo-terminal on standard input becomes its
    controlling terminal, then the child drops to nobody when asked."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    if as_nobody and os.getuid() == 0:
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)


def run_on_terminal(arguments, table_to_terminal, at_once=True, errors_to_terminal=True, as_nobody=False):
    """The exit status and what the terminal shows of a run, and what its
    standard error held when that was a file. as_nobody: as an ordinary
    user when run as root, so that a runner that took a device's name for
    a file to replace could not replace it."""
    master, slave = pty.openpty()
    environment = dict(os.environ)
    environment.pop("WMA_TEST_PROGRESS_AT_ONCE", None)
    if at_once:
        environment["WMA_TEST_PROGRESS_AT_ONCE"] = "1"
    if as_nobody:
        # A coverage build writes its counters beside its objects, which
        # nobody may not write: they go to a folder nobody owns instead, so
        # that the runtime's complaints do not fall among what the terminal
        # shows.
        environment["GCOV_PREFIX"] = nobody_counters
    with tempfile.TemporaryFile() as elsewhere, tempfile.TemporaryFile() as errors:
        # The pseudo-terminal is the run's controlling terminal, so that
        # /dev/tty names it.
        process = subprocess.Popen([run] + arguments, stdin=slave,
                                   stdout=slave if table_to_terminal else elsewhere,
                                   stderr=slave if errors_to_terminal else errors,
                                   env=environment, start_new_session=True,
                                   preexec_fn=lambda: become_terminal_user(as_nobody))
        os.close(slave)
        shown = read_all(master)
        os.close(master)
        status = process.wait()
        errors.seek(0)
        return status, shown, errors.read()


def last_line(shown):
    """The text of the terminal's last line, as drawn: what follows the
    last carriage return or line feed before the final one."""
    text = shown.rstrip(b"\r\n")
    cut = max(text.rfind(b"\r"), text.rfind(b"\n"))
    return text[cut + 1:]


failures = []
with tempfile.TemporaryDirectory() as work:
    table = os.path.join(work, "table.csv")
    chart = os.path.join(work, "chart.svg")
    cases = [
        # what, arguments, table on the terminal, line drawn
        ("the table on the same terminal", [sample], True, False),
        ("the table elsewhere", [sample], False, True),
        ("the table in a file, standard output the same terminal", [sample, "-o", table], True, True),
        ("the chart on the same terminal", [sample, "-o", table, "--chart", "-"], True, False),
        ("the table and chart in files", [sample, "-o", table, "--chart", chart], False, True),
    ]
    # Outputs named otherwise than - : what each name leads to decides.
    # These run as nobody in a folder of their own.
    shared = os.path.join(work, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    nobody_counters = os.path.join(shared, "counters")
    os.chmod(work, 0o755)
    own_table = os.path.join(shared, "table.csv")
    by_name = [
        ("-o /dev/stdout, standard output the terminal", [sample, "-o", "/dev/stdout"], True, False),
        ("-o /proc/self/fd/1, standard output the terminal", [sample, "-o", "/proc/self/fd/1"], True, False),
        ("-o /dev/tty", [sample, "-o", "/dev/tty"], False, False),
        ("--chart /dev/stdout, standard output the terminal",
         [sample, "-o", own_table, "--chart", "/dev/stdout"], True, False),
        ("--chart /dev/tty", [sample, "-o", own_table, "--chart", "/dev/tty"], False, False),
        ("-o /dev/stdout, standard output a file", [sample, "-o", "/dev/stdout"], False, True),
        ("-o /dev/null, standard output the terminal", [sample, "-o", "/dev/null"], True, True),
    ]
    runs = [case + (False,) for case in cases] + [case + (True,) for case in by_name]
    for what, arguments, table_to_terminal, drawn, as_nobody in runs:
        status, shown, _ = run_on_terminal(arguments, table_to_terminal, as_nobody=as_nobody)
        if status != 0:
            failures.append(f"{what}: exit {status}: {shown[-300:]!r}")
        elif (PROGRESS in shown) != drawn:
            failures.append(f"{what}: the progress line was {'not ' if drawn else ''}drawn")
        elif drawn and not last_line(shown).startswith(b"wma-run: bars 5550,"):
            failures.append(f"{what}: the summary does not stand on a line of its own: {shown[-200:]!r}")

    # A run shorter than the delay draws nothing.
    status, shown, _ = run_on_terminal([sample, "-o", table], False, at_once=False)
    if status != 0 or PROGRESS in shown:
        failures.append(f"a short run: exit {status}, shown {shown[-200:]!r}")

    # Standard error elsewhere than a terminal holds the summary alone.
    status, shown, errors = run_on_terminal([sample, "-o", table], True, errors_to_terminal=False)
    if status != 0 or errors.count(b"\n") != 1 or not errors.startswith(b"wma-run: bars 5550,") or shown:
        failures.append(f"standard error in a file: exit {status}, it holds {errors!r}, the terminal {shown!r}")

    # A failure clears the line before its message.
    bad = os.path.join(work, "bad.csv")
    with open(bad, "w") as file:
        file.write("Close\n1\n2\nx\n")
    status, shown, _ = run_on_terminal([bad, "-o", table], False)
    if status != 1 or not last_line(shown).startswith(b"wma-run: " + bad.encode() + b":4:1: Close is not a number"):
        failures.append(f"a failure: exit {status}, the terminal shows {shown[-200:]!r}")
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
