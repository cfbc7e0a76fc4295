#!/usr/bin/env python3
"""Charts of a million bars stay small and render.

A random walk of 1,000,000 bars, and as many closes alternating between
finite and infinite ones (a line broken at every bar), are charted by
wma-run; each SVG must stay under a megabyte, render with rsvg-convert
(whose XML parser gives up on documents of about ten), and show its
lines.

Usage: chart_large_test.py WMA_RUN   (Python with PIL, python3-pil)
"""
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image

from chart_lines import line_colours, path_data, spanned_columns

BARS = 1_000_000
MOST_BYTES = 1_000_000
# The lines together paint at least this many pixels near their colours
# (read from the chart's legend) for every pixel column their paths span:
# with rsvg-convert 2.54, 19,845 for 2,192 columns on the walk, 437,517 for
# 1,096 on the closes by turns; at least 2,000 in either.
LEAST_PIXELS_PER_COLUMN = 1.9


def random_walk(f):
    rng, price = random.Random(7), 100.0
    for _ in range(BARS):
        price = max(1.0, price + rng.uniform(-1.0, 1.0))
        f.write("%.2f\n" % price)


def alternating(f):
    for bar in range(BARS):
        f.write("inf\n" if bar % 2 else "%d\n" % (100 + bar % 17))


def painted(png, colours):
    """How many pixels of the picture png are near the colour of a line."""
    return sum(1 for p in Image.open(png).convert("RGB").getdata()
               if any(all(abs(a - b) <= 40 for a, b in zip(p, colour)) for colour in colours))


def main():
    wma_run = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, write in (("random walk", random_walk), ("finite and infinite by turns", alternating)):
            bars, svg, png = (os.path.join(work, "chart" + ext) for ext in (".csv", ".svg", ".png"))
            with open(bars, "w") as f:
                f.write("Close\n")
                write(f)
            subprocess.run([wma_run, bars, "-o", os.devnull, "--chart", svg], check=True, stderr=subprocess.DEVNULL)
            size = os.path.getsize(svg)
            if size >= MOST_BYTES:
                failures.append("%s: the chart has %d bytes" % (name, size))
            rendered = subprocess.run(["rsvg-convert", svg, "-o", png], capture_output=True, text=True)
            if rendered.returncode != 0:
                failures.append("%s: rsvg-convert fails: %s" % (name, rendered.stderr.strip()))
                continue
            text = open(svg).read()
            lines = painted(png, [colour for _, colour in line_colours(text)])
            columns = sum(spanned_columns(d) for d in path_data(text).values())
            if lines < LEAST_PIXELS_PER_COLUMN * columns or columns == 0:
                failures.append("%s: the lines paint %d pixels over %d columns" % (name, lines, columns))
            print("%s: %d bars, SVG %d bytes, the lines paint %d pixels over %d columns" % (name, BARS, size, lines,
                                                                                         columns))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
