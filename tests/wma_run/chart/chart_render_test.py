#!/usr/bin/env python3
"""The runner's SVG chart, rendered by a real SVG renderer (rsvg-convert).

Checks that the chart is well-formed, that the rendered picture shows the
closes and the WMA line in their two colours, that a gap in the data leaves
a gap in the line, and that a line of nothing but not-a-number draws nothing.

Usage: chart_render_test.py WMA_RUN SAMPLE
"""
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

from chart_lines import line_colours, spanned_columns

LEFT, TOP, PLOT_WIDTH, PLOT_HEIGHT = 80, 48, 1200 - 80 - 24, 600 - 48 - 56
# The least pixels near its colour a line paints for every pixel column its
# path spans, right of the legend: with rsvg-convert 2.54 on the sample,
# 1,653 for the closes and 3,642 for the WMA line over 796 columns; at
# least 1,000 and 1,500.
CLOSES_PER_COLUMN = 1.3
LINE_PER_COLUMN = 1.9
SVG = "{http://www.w3.org/2000/svg}"


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG into rows of pixels."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def near(pixel, colour, tolerance=40):
    return all(abs(p - c) <= tolerance for p, c in zip(pixel, colour))


def count(rows, colour, x_range=None, y_range=None):
    ys = range(*(y_range or (0, len(rows))))
    xs = range(*(x_range or (0, len(rows[0]))))
    return sum(1 for y in ys for x in xs if near(rows[y][x], colour))


def chart(wma_run, csv, work, name, *args):
    svg = os.path.join(work, name + ".svg")
    png = os.path.join(work, name + ".png")
    subprocess.run([wma_run, csv, "-o", os.devnull, "--chart", svg, *args], check=True, stderr=subprocess.DEVNULL)
    tree = ET.parse(svg)  # well-formed XML
    subprocess.run(["rsvg-convert", svg, "-o", png], check=True)
    lines = {p.get("data-name"): p.get("d") for p in tree.iter(SVG + "path") if p.get("class") == "line"}
    # The legend lists the closes first, then the plotted line: their names
    # and colours.
    with open(svg) as f:
        legend = line_colours(f.read())
    assert len(legend) == 2, legend
    return tree, lines, read_png(png), legend


def main():
    wma_run, sample = sys.argv[1], sys.argv[2]
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        tree, lines, rows, legend = chart(wma_run, sample, work, "sample")
        (closes_name, CLOSE), (line_name, WMA) = legend
        check(len(rows) == 600 and len(rows[0]) == 1200, "picture is 1200 x 600")
        check(set(lines) == {"Close", "WMA (default)"}, "lines named Close and WMA (default): %s" % list(lines))
        legend = [t.text for g in tree.iter(SVG + "g") if g.get("id") == "legend" for t in g.iter(SVG + "text")]
        check(legend == ["Close", "WMA (default)"], "legend names both lines: %s" % legend)
        prices = [t.text for g in tree.iter(SVG + "g") if g.get("id") == "y-axis" for t in g.iter(SVG + "text")]
        check(len(prices) >= 4 and all(p.replace(".", "").isdigit() for p in prices), "price ticks: %s" % prices)
        dates = [t.text for g in tree.iter(SVG + "g") if g.get("id") == "x-axis" for t in g.iter(SVG + "text")]
        check(dates[0] == "1985-01-02" and dates[-1] == "2006-12-29" and len(dates) >= 5, "date ticks: %s" % dates)
        inside = ((LEFT + 300, LEFT + PLOT_WIDTH), (TOP, TOP + PLOT_HEIGHT))  # right of the legend
        closes_columns = spanned_columns(lines[closes_name], *inside[0])
        line_columns = spanned_columns(lines[line_name], *inside[0])
        check(closes_columns > 0 and count(rows, CLOSE, *inside) >= CLOSES_PER_COLUMN * closes_columns,
              "the closes are drawn in their colour")
        check(line_columns > 0 and count(rows, WMA, *inside) >= LINE_PER_COLUMN * line_columns,
              "the WMA line is drawn in its colour")
        check(lines["Close"].count("M") == 1 and lines["WMA (default)"].count("M") == 1, "no gaps in the sample")

        # A not-a-number close on bar 20 of 41: with Length 3 the average is
        # not a number on bars 20 to 22, so both lines break there.
        gap = os.path.join(work, "gap.csv")
        with open(gap, "w") as f:
            f.write("Close\n" + "".join("nan\n" if bar == 20 else "%d\n" % (100 + bar % 7) for bar in range(41)))
        _, lines, rows, ((_, CLOSE), (_, WMA)) = chart(wma_run, gap, work, "gap", "--length", "3")
        check(lines["Close"].count("M") == 2, "the closes break at the gap")
        check(lines["WMA (Length 3)"].count("M") == 2, "the WMA line breaks at the gap")
        x = round(LEFT + PLOT_WIDTH * 21 / 40)
        check(count(rows, WMA, (x - 2, x + 3), (TOP, TOP + PLOT_HEIGHT)) == 0, "nothing drawn through bar 21")
        x = round(LEFT + PLOT_WIDTH * 30 / 40)
        check(count(rows, WMA, (x - 2, x + 3), (TOP, TOP + PLOT_HEIGHT)) > 0, "the line goes on after the gap")

        # Length 0: every value is not a number, and only the legend shows the colour.
        _, lines, rows, ((_, CLOSE), (_, WMA)) = chart(wma_run, sample, work, "zero", "--length", "0")
        check(lines["WMA (Length 0)"] == "", "an all not-a-number line has no path")
        check(count(rows, WMA, *inside) == 0, "nothing drawn for an all not-a-number line")
        check(count(rows, CLOSE, *inside) >= CLOSES_PER_COLUMN * closes_columns, "the closes are still drawn")

    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("chart renders as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
