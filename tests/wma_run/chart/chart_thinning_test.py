#!/usr/bin/env python3
"""The thinned chart draws the picture of the full line.

A series whose full line still renders (100,000 bars: a random walk with
spikes, gaps of not-a-number short and long, and a constant stretch) is
charted by wma-run, thinned. This test then writes the same chart at full
resolution itself: the thinned chart with each line's path replaced by one
point a bar, taken from wma-run's table and placed on the chart's own axes
as wma-run places them (a gap at every value that is not a number). Both
are rasterised by rsvg-convert at the chart's size and compared pixel by
pixel. The pixels that differ must stay within the bounds measured here,
all of them inside the plot and next to a line: antialiasing at the
columns' edges, where a column's few segments cover its edge pixels a
little more or less than the line through every bar does.

Usage: chart_thinning_test.py WMA_RUN   (Python with PIL, python3-pil)
"""
import csv
import math
import os
import random
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

from chart_lines import line_colours

BARS = 100_000
LEFT, TOP, PLOT_WIDTH, PLOT_HEIGHT = 80.0, 48.0, 1096.0, 496.0
# Bounds are shares of the lines' own pixels: those of the full picture
# within a tolerance of a line's colour, read from the chart's legend.
# Measured with rsvg-convert 2.54 on this series, of 720,000 pixels: 28,891
# differ at all, 1,043 by 64 or more (of 255) in a channel, and 2,398 are
# painted in one picture and blank in the other, of 25,898 pixels of the
# lines; the bounds (32,000, 1,150 and 2,650 pixels there) leave a tenth
# for another version of the renderer.
MOST_DIFFERING = 1.235
MOST_DIFFERING_BY_A_QUARTER = 0.044
MOST_PAINTED_IN_ONE_ONLY = 0.102
COLOUR_TOLERANCE = 40
BACKGROUND = (255, 255, 255)


def series():
    """The closes: a random walk from a fixed seed, with its features."""
    rng = random.Random(20240611)
    closes, price = [], 100.0
    for bar in range(BARS):
        price = max(1.0, price + rng.gauss(0.0, 0.4))
        value = price
        if rng.random() < 0.002:  # a spike of one bar, up or down
            value = price * rng.choice((1.3, 0.7))
        closes.append(value)
    for bar in range(60_000, 64_000):  # a constant stretch
        closes[bar] = closes[60_000]
    for bar in range(30_000, 32_500):  # a gap many columns wide
        closes[bar] = math.nan
    for start in rng.sample(range(1_000, 99_000), 40):  # gaps of a bar or three
        for bar in range(start, start + rng.randint(1, 3)):
            closes[bar] = math.nan
    closes[75_000] = math.inf
    return closes


def write_csv(path, closes):
    with open(path, "w") as f:
        f.write("Close\n")
        for value in closes:
            f.write("nan\n" if math.isnan(value) else "inf\n" if math.isinf(value) else "%.4f\n" % value)


def axis(svg):
    """The price axis' lowest and highest tick values, at the plot's bottom and top."""
    group = re.search(r'<g id="y-axis".*?</g>', svg, re.S).group(0)
    ticks = re.findall(r'<line [^>]*y1="([-\d.]+)"[^>]*/><text [^>]*>([^<]*)</text>', group)
    bottom, top = ticks[0], ticks[-1]
    assert float(bottom[0]) == TOP + PLOT_HEIGHT and float(top[0]) == TOP, ticks
    return float(bottom[1]), float(top[1])


def full_path(values, low, high):
    """One point a bar, broken at every value that cannot be drawn."""
    d, drawing, spread = [], False, len(values) - 1
    for bar, value in enumerate(values):
        if value is None or not math.isfinite(value) or abs(value) >= 1e300:
            drawing = False
            continue
        x = LEFT + PLOT_WIDTH * bar / spread
        y = TOP + PLOT_HEIGHT * (high - value) / (high - low)
        d.append(("L" if drawing else "M") + "%.2f %.2f" % (x, y))
        drawing = True
    return " ".join(d)


def full_resolution(svg, table):
    """The thinned chart with every line drawn through every bar."""
    low, high = axis(svg)
    columns = {"Close": [], "WMA": []}  # the chart's lines, from the table's columns close and WMA
    with open(table) as f:
        for row in csv.DictReader(f):
            columns["Close"].append(float(row["close"]))
            columns["WMA"].append(float(row["WMA"]) if row["WMA"] else None)

    def replace(match):
        name = match.group(1).split(" (")[0]
        return match.group(0).replace(' d="%s"' % match.group(2), ' d="%s"' % full_path(columns[name], low, high))

    return re.sub(r'<path class="line" data-name="([^"]*)"[^>]* d="([^"]*)"/>', replace, svg)


def main():
    wma_run = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        bars, table = os.path.join(work, "bars.csv"), os.path.join(work, "table.csv")
        thin_svg, full_svg = os.path.join(work, "thin.svg"), os.path.join(work, "full.svg")
        write_csv(bars, series())
        subprocess.run([wma_run, bars, "-o", table, "--chart", thin_svg], check=True, stderr=subprocess.DEVNULL)
        svg = open(thin_svg).read()
        colours = [colour for _, colour in line_colours(svg)]
        with open(full_svg, "w") as f:
            f.write(full_resolution(svg, table))
        pictures = []
        for name in (thin_svg, full_svg):
            png = name + ".png"
            subprocess.run(["rsvg-convert", name, "-o", png], check=True)
            pictures.append(Image.open(png).convert("RGB"))
        thin, full = pictures
        sizes = (os.path.getsize(thin_svg), os.path.getsize(full_svg))

    failures = []
    if thin.size != (1200, 600) or full.size != (1200, 600):
        failures.append("pictures of %s and %s, not 1200 x 600" % (thin.size, full.size))
    if not sizes[0] * 10 < sizes[1]:
        failures.append("the thinned chart (%d bytes) is not a tenth of the full one (%d)" % sizes)
    difference = ImageChops.difference(thin, full)
    width, height = full.size
    differing = [(i % width, i // width, max(p)) for i, p in enumerate(difference.getdata()) if p != (0, 0, 0)]
    drawn = full.load()

    def near_line(x, y):
        return any(drawn[u, v] != BACKGROUND for u in range(max(0, x - 2), min(width, x + 3))
                   for v in range(max(0, y - 2), min(height, y + 3)))

    strongly = sum(1 for _, _, d in differing if d >= 64)
    one_only = sum(1 for p, q in zip(thin.getdata(), full.getdata()) if (p == BACKGROUND) != (q == BACKGROUND))
    line_pixels = sum(1 for p in full.getdata()
                      if any(all(abs(a - b) <= COLOUR_TOLERANCE for a, b in zip(p, c)) for c in colours))
    for count, share, what in ((len(differing), MOST_DIFFERING, "differ"),
                               (strongly, MOST_DIFFERING_BY_A_QUARTER, "differ by 64 or more"),
                               (one_only, MOST_PAINTED_IN_ONE_ONLY, "are painted in one picture only")):
        if count > share * line_pixels:
            failures.append("%d pixels %s, more than %.3f of the lines' %d" % (count, what, share, line_pixels))
    away = [(x, y) for x, y, _ in differing if not near_line(x, y)]
    if away:
        failures.append("pixels differ away from every line: %s" % away[:10])
    outside = [(x, y) for x, y, _ in differing if not (LEFT - 3 <= x <= LEFT + PLOT_WIDTH + 3)]
    if outside:
        failures.append("pixels differ outside the plot: %s" % outside[:10])
    painted = sum(1 for p in full.getdata() if p != BACKGROUND)
    if painted < 20_000:
        failures.append("only %d pixels drawn: the chart is nearly empty" % painted)
    for failure in failures:
        print("FAIL:", failure)
    largest = max((d for _, _, d in differing), default=0)
    print("%d of %d pixels differ, %d by 64 or more (at most %d), %d painted in one picture only (%d painted, "
          "%d of the lines); SVG %d bytes thinned, %d full" % (len(differing), width * height, strongly, largest,
                                                               one_only, painted, line_pixels, sizes[0], sizes[1]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
