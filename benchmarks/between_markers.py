#!/usr/bin/env python3
"""Puts standard input between the markers <!-- NAME: begin --> and
<!-- NAME: end --> of FILE, in place of what was there.

Usage: benchmarks/between_markers.py FILE NAME < FIGURES
Exits non-zero, changing nothing, when FILE lacks either marker. The
scripts that measure the figures in docs/ write them through it.
"""
import sys


def main():
    path, name = sys.argv[1], sys.argv[2]
    begin, end = "<!-- %s: begin -->\n" % name, "<!-- %s: end -->\n" % name
    text = open(path).read()
    if text.count(begin) != 1 or text.count(end) != 1 or text.index(begin) > text.index(end):
        sys.exit("%s: no single pair of markers %s...%s" % (path, begin.strip(), end.strip()))
    figures = sys.stdin.read()
    if figures and not figures.endswith("\n"):
        figures += "\n"
    head, rest = text.split(begin)
    tail = rest.split(end)[1]
    with open(path, "w") as out:
        out.write(head + begin + figures + end + tail)


if __name__ == "__main__":
    main()
