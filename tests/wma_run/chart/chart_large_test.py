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

BARS = 1_000_000
MOST_BYTES = 1_000_000
CLOSE = (0x8A, 0x99, 0xAD)
WMA = (0xD6, 0x27, 0x28)


def random_walk(f):
    rng, price = random.Random(7), 100.0
    for _ in range(BARS):
        price = max(1.0, price + rng.uniform(-1.0, 1.0))
        f.write("%.2f\n" % price)


def alternating(f):
    for bar in range(BARS):
        f.write("inf\n" if bar % 2 else "%d\n" % (100 + bar % 17))


def painted(png):
    """How many pixels of the picture png are near the colour of a line."""
    return sum(1 for p in Image.open(png).convert("RGB").getdata()
               if any(all(abs(a - b) <= 40 for a, b in zip(p, colour)) for colour in (CLOSE, WMA)))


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
            lines = painted(png)
            if lines < 2000:
                failures.append("%s: the lines paint %d pixels" % (name, lines))
            print("%s: %d bars, SVG %d bytes, the lines paint %d pixels" % (name, BARS, size, lines))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
