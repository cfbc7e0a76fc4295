#!/usr/bin/env python3
"""How the figure scripts measure whole runs (benchmarks/figures.py): each
run's peak memory and wall time, the order of interleaved rounds, the
median of paired ratios, and the command line they share.

Usage: figures_test.py SOURCE_DIR
"""
import os
import shlex
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(sys.argv.pop(1), "benchmarks"))
import figures  # noqa: E402

MIB = 2**20


def python(code):
    return [sys.executable, "-c", code]


class Measure(unittest.TestCase):
    def test_peak_is_the_process_own_in_bytes(self):
        # Two children that differ by 80 MiB written: their peaks differ by
        # about that much, whatever the interpreter itself holds.
        _, small = figures.measure(python("b = b'x' * (16 << 20)"))
        _, large = figures.measure(python("b = b'x' * (96 << 20)"))
        self.assertGreater(large - small, 72 * MIB)
        self.assertLess(large - small, 88 * MIB)

    def test_wall_time_is_the_whole_run(self):
        wall, _ = figures.measure(["sleep", "0.3"])
        self.assertGreaterEqual(wall, 0.3)
        self.assertLess(wall, 3)

    def test_a_failed_run_ends_the_script_naming_it(self):
        with self.assertRaises(SystemExit) as raised:
            figures.measure(["sh", "-c", "exit 3"])
        self.assertIn("sh -c exit 3 failed (wait status 768)", str(raised.exception))

    def test_output_is_discarded(self):
        with tempfile.TemporaryFile(mode="w+") as out:
            saved = os.dup(1)
            try:
                os.dup2(out.fileno(), 1)
                figures.measure(["echo", "noise"])
            finally:
                os.dup2(saved, 1)
                os.close(saved)
            out.seek(0)
            self.assertEqual(out.read(), "")


class Interleaved(unittest.TestCase):
    def test_the_order_turns_each_round(self):
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "log")
            commands = [["sh", "-c", "printf %s >>%s" % (name, shlex.quote(log))] for name in "ABC"]
            runs = figures.interleaved(commands, 4)
            self.assertEqual(open(log).read(), "ABCCBAABCCBA")
        self.assertEqual([len(command_runs) for command_runs in runs], [4, 4, 4])

    def test_each_command_keeps_its_own_runs(self):
        # The slow command first, then second in the next round: its runs
        # stay its own whichever place it took.
        slow, fast = figures.interleaved([["sleep", "0.2"], ["true"]], 3)
        self.assertTrue(all(wall >= 0.2 for wall in figures.walls(slow)), figures.walls(slow))
        self.assertTrue(all(wall < 0.2 for wall in figures.walls(fast)), figures.walls(fast))
        self.assertEqual(len(figures.peaks(slow)), 3)


class MedianRatio(unittest.TestCase):
    CASES = [
        # numerators, denominators, the median of their paired ratios
        ([2, 10, 3], [1, 1, 6], 2.0),  # the ratio of the medians would be 3, the inverse's median 0.5
        ([1, 2, 3, 4], [1, 1, 1, 1], 2.5),  # an even count: the mean of the middle two
        ([5], [4], 1.25),
    ]

    def test_cases(self):
        for numerators, denominators, expected in self.CASES:
            with self.subTest(numerators=numerators, denominators=denominators):
                self.assertAlmostEqual(figures.median_ratio(numerators, denominators), expected)

    def test_unpaired_runs_are_refused(self):
        with self.assertRaises(ValueError):
            figures.median_ratio([1, 2, 3], [1, 2])


class Options(unittest.TestCase):
    def parse(self, *arguments, rounds=None):
        saved = sys.argv
        sys.argv = ["figure_script.py"] + list(arguments)
        try:
            return figures.figure_options("doc", [1_000_000, 10_000_000], rounds)
        finally:
            sys.argv = saved

    def test_no_arguments_give_the_defaults(self):
        # A script that picks its rounds for each number of bars gets None.
        options = self.parse()
        self.assertEqual((options.bin_dir, options.bars, options.rounds, options.print),
                         ("build/default/bin", [1_000_000, 10_000_000], None, False))
        self.assertEqual(self.parse(rounds=3).rounds, 3)

    def test_arguments(self):
        options = self.parse("bin", "--bars", "1000,20000", "--rounds", "1", "--print")
        self.assertEqual((options.bin_dir, options.bars, options.rounds, options.print), ("bin", [1000, 20000], 1, True))

    def test_counts_below_one_are_refused(self):
        for arguments in (["--rounds", "0"], ["--bars", "1000,0"], ["--bars", "-5"]):
            with self.subTest(arguments=arguments), self.assertRaises(SystemExit):
                with open(os.devnull, "w") as null:
                    saved, sys.stderr = sys.stderr, null
                    try:
                        self.parse(*arguments)
                    finally:
                        sys.stderr = saved


if __name__ == "__main__":
    unittest.main()
