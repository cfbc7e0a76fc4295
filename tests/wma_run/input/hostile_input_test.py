"""The reader against inputs a hostile user brings, at one thread and at
several, each run under a time limit of its own so that a hang fails in
seconds:

- a bad row through a pipe whose writer then stalls, holding the pipe open:
  the error is reported, and the run ends, within a second;
- input typed at a terminal ends at the first end-of-file key (Ctrl-D),
  at every thread count, as a shell's own tools end;
- a pipe read on threads holds a window of its bytes, not the whole: 64 MiB
  of blank lines between two rows cost a few MiB;
- one long record through a pipe: the threads take at most about what one
  thread takes, and a record twice as long about twice the time (a reader
  that parsed the record again after each of the pipe's blocks took ten
  times as long on threads, and four times for twice the length);
- under an address-space limit (ulimit -v), the default threads succeed
  wherever one thread does with 4 MiB to spare, from a file and from a pipe
  (the C library's heaps for each thread, which reserve 64 MiB each, once
  failed the default threads at limits 30 MiB and more above one thread's);
- with --big-bars N, more bars than one vector holds in a 32-bit build:
  exit 6 and a message naming the limit, N.

Usage: hostile_input_test.py WMA_RUN [--big-bars N] [--instrumented]
(--instrumented, for the sanitizers' and coverage's builds, leaves out the
checks of memory: the sanitizers reserve terabytes of address space and
hold memory of their own, and coverage's counters slow every byte read)
"""

import os
import pty
import resource
import subprocess
import sys
import tempfile
import time

RUNNER = sys.argv[1]
BIG_BARS = int(sys.argv[sys.argv.index("--big-bars") + 1]) if "--big-bars" in sys.argv else 0
MEMORY_CHECKS = "--instrumented" not in sys.argv
failures = []

ROWS = "".join("2000-01-%02d,%d.25,n\n" % (i % 28 + 1, 100 + i % 50) for i in range(70000))
HEADER = "Date,Close,Note\n"


def stalled_pipe(threads):
    """The bad row among the first rows, then a writer that sends no more
    and keeps the pipe open until the run has ended."""
    rows = ROWS.splitlines(keepends=True)
    rows[4] = "2000-01-05,x,n\n"
    runner = subprocess.Popen([RUNNER, "--threads", str(threads), "-"], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    start = time.monotonic()
    try:
        # The run may end, its error found, before it has read them all.
        runner.stdin.write((HEADER + "".join(rows)).encode())
        runner.stdin.flush()
    except BrokenPipeError:
        pass
    try:
        status = runner.wait(timeout=5)
    except subprocess.TimeoutExpired:
        runner.kill()
        runner.wait()
        failures.append("threads %d: the run still waits on the stalled pipe after 5 s" % threads)
        return
    finally:
        try:
            runner.stdin.close()
        except BrokenPipeError:
            pass
    took = time.monotonic() - start
    message = runner.stderr.read().decode()
    if status != 1 or "standard input:6:12: Close is not a number: \"x\"" not in message:
        failures.append("threads %d: exit %d, %r" % (threads, status, message))
    if took > 1.0:
        failures.append("threads %d: the error came %.2f s after the bad row" % (threads, took))


def typed_at_a_terminal(threads, folder):
    controller, terminal = pty.openpty()
    table = os.path.join(folder, "typed.csv")
    runner = subprocess.Popen([RUNNER, "--threads", str(threads), "-", "-o", table], stdin=terminal,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    os.close(terminal)
    try:
        os.write(controller, b"Close\n1\n2\n3\n")
        time.sleep(0.2)
        os.write(controller, b"\x04")
        status = runner.wait(timeout=5)
        message = runner.stderr.read().decode()
        if status != 0 or "bars 3," not in message:
            failures.append("threads %d: typed rows: exit %d, %r" % (threads, status, message))
    except subprocess.TimeoutExpired:
        runner.kill()
        runner.wait()
        failures.append("threads %d: the run still reads the terminal after one end-of-file key" % threads)
    finally:
        os.close(controller)


def pipe_window(folder):
    path = os.path.join(folder, "blank-lines.csv")
    with open(path, "w") as out:
        out.write("Close\n1\n" + "\n" * (64 << 20) + "2\n")
    # A process of its own waits for the run, so that the peak it reports
    # is the run's alone.
    measure = ("import resource, subprocess, sys\n"
               "with open(sys.argv[2], 'rb') as source, subprocess.Popen(['cat'], stdin=source,"
               " stdout=subprocess.PIPE) as cat:\n"
               "    done = subprocess.run([sys.argv[1], '--threads', '8', '-', '-o', sys.argv[3]], stdin=cat.stdout,"
               " stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)\n"
               "    cat.stdout.close()\n"
               "print(done.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n")
    done = subprocess.run([sys.executable, "-c", measure, RUNNER, path, os.path.join(folder, "blank.out")],
                          capture_output=True, text=True, timeout=90)
    if done.returncode != 0:
        failures.append("64 MiB of blank lines through a pipe: the measure failed: %r" % done.stderr[-500:])
        return
    status, peak_kib = (int(word) for word in done.stdout.split())
    if status != 0 or peak_kib > 32 << 10:
        failures.append("64 MiB of blank lines through a pipe on 8 threads: exit %d, a peak of %d KiB"
                        % (status, peak_kib))


def piped_seconds(path, threads):
    """The least of three runs of the file through a pipe, in seconds."""
    best = None
    for _ in range(3):
        start = time.monotonic()
        with subprocess.Popen(["cat", path], stdout=subprocess.PIPE) as cat:
            done = subprocess.run([RUNNER, "--threads", str(threads), "-"], stdin=cat.stdout,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            cat.stdout.close()
        took = time.monotonic() - start
        if done.returncode != 0:
            failures.append("%s at %d threads: exit %d, %r" % (path, threads, done.returncode, done.stderr))
        best = took if best is None else min(best, took)
    return best


def long_record(folder):
    seconds = {}
    for mib in (24, 48):
        path = os.path.join(folder, "long-%d.csv" % mib)
        with open(path, "w") as out:
            out.write(HEADER + ROWS[:len(ROWS) // 2] + "2000-02-01,1.5," + "y" * (mib << 20) + "\n"
                      + ROWS[len(ROWS) // 2:])
        for threads in (1, 8):
            seconds[mib, threads] = piped_seconds(path, threads)
    # Margins for a loaded machine: each bound is far below what a parse
    # again after every block takes.
    if seconds[48, 8] > 2 * seconds[48, 1] + 0.1:
        failures.append("a 48 MiB record through a pipe: %.2f s on 8 threads, %.2f s on one"
                        % (seconds[48, 8], seconds[48, 1]))
    if seconds[48, 8] > 3 * seconds[24, 8] + 0.1:
        failures.append("a record twice as long through a pipe on 8 threads: %.2f s against %.2f s"
                        % (seconds[48, 8], seconds[24, 8]))


def big_bars(folder):
    path = os.path.join(folder, "many.csv")
    with open(path, "w") as out:
        out.write("Close\n")
        out.write("1\n" * (BIG_BARS + 2))
    for threads in (1, 8):
        done = subprocess.run([RUNNER, "--threads", str(threads), path], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=120)
        expected = "many.csv:%d:1: out of memory: this build holds at most %d bars" % (BIG_BARS + 2, BIG_BARS)
        if done.returncode != 6 or expected not in done.stderr.decode():
            failures.append("%d bars at %d threads: exit %d, %r" % (BIG_BARS + 2, threads, done.returncode,
                                                                    done.stderr[:300]))


def limited_run(limit_mib, arguments, stdin_path, piped):
    """The run's exit status with its address space limited to limit_mib."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_mib << 20, limit_mib << 20))
    with open(stdin_path, "rb") as source:
        if not piped:
            return subprocess.run([RUNNER] + arguments, stdin=source, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, preexec_fn=limit, timeout=60).returncode
        with subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE) as cat:
            status = subprocess.run([RUNNER] + arguments, stdin=cat.stdout, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, preexec_fn=limit, timeout=60).returncode
            cat.stdout.close()
            return status


def address_limits(folder):
    path = os.path.join(folder, "bars.csv")
    with open(path, "w") as out:
        out.write("Date,Open,High,Low,Close,Volume\n")
        for i in range(300000):
            out.write("2001-%02d-%02d,%d.5,%d.75,%d.25,%d.5,%d\n" % (i % 12 + 1, i % 28 + 1, i % 90 + 10, i % 90 + 11,
                                                                     i % 90 + 9, i % 90 + 10, 1000 + i))
    table = os.path.join(folder, "table.csv")
    for piped, name in ((False, "-"), (True, "-")):
        for mib in range(16, 161, 8):
            # One thread's margin: the threads' stacks and what is in flight
            # when memory runs out hold a few MiB that one thread does not.
            one = limited_run(mib - 4, ["--threads", "1", name, "-o", table], path, piped)
            if one not in (0, 6):
                failures.append("%d MiB, one thread: exit %d" % (mib - 4, one))
            if one != 0:
                continue
            default = limited_run(mib, [name, "-o", table], path, piped)
            if default != 0:
                failures.append("%d MiB of address space, %s: one thread succeeds, the default threads exit %d"
                                % (mib, "a pipe" if piped else "a file", default))


for threads in (1, 8):
    stalled_pipe(threads)
with tempfile.TemporaryDirectory() as folder:
    for threads in (1, 8):
        typed_at_a_terminal(threads, folder)
    long_record(folder)
    if MEMORY_CHECKS:
        pipe_window(folder)
        address_limits(folder)
    if BIG_BARS:
        big_bars(folder)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
