"""What a chart's SVG says of its lines, for the chart tests.

Colours come from the chart itself, never from a copy of its palette: the
legend pairs each line's name with a stroke colour, and the line's path has
that stroke. A line's own size is the pixel columns its path's segments
span (drawn pieces, not gaps), which bounds on the pixels it paints are
relative to.
"""
import html
import math
import re


def _rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def line_colours(svg):
    """[(name, (r, g, b))] in the legend's order. Raises ValueError when a
    line's path has no legend entry or another stroke than its entry, or
    when two lines share a colour."""
    legend = re.search(r'<g id="legend">(.*?)</g>', svg, re.S)
    if legend is None:
        raise ValueError("the chart has no legend")
    entries = [(html.unescape(name), _rgb(colour)) for colour, name in
               re.findall(r'<line [^>]*stroke="#([0-9a-fA-F]{6})"[^>]*/>\s*<text [^>]*>([^<]*)</text>',
                          legend.group(1))]
    by_name = dict(entries)
    paths = re.findall(r'<path class="line" data-name="([^"]*)"[^>]* stroke="#([0-9a-fA-F]{6})"', svg)
    if len(paths) != len(entries):
        raise ValueError("%d lines but %d legend entries" % (len(paths), len(entries)))
    for name, colour in paths:
        name = html.unescape(name)
        if by_name.get(name) != _rgb(colour):
            raise ValueError("line %r has stroke #%s, its legend entry %s" % (name, colour, by_name.get(name)))
    if len(set(by_name.values())) != len(entries):
        raise ValueError("two lines share a colour: %s" % entries)
    return entries


def path_data(svg):
    """{name: d} of every line's path."""
    return {html.unescape(name): d for name, d in
            re.findall(r'<path class="line" data-name="([^"]*)"[^>]* d="([^"]*)"', svg)}


def spanned_columns(d, left=0, right=1 << 30):
    """How many pixel columns x, left <= x < right, the drawn segments of
    path data d reach into (a point alone reaches none)."""
    columns, previous = set(), None
    for command, x, _ in re.findall(r'([ML])\s*([-\d.]+)[ ,]([-\d.]+)', d):
        x = float(x)
        if command == "L" and previous is not None:
            low, high = sorted((previous, x))
            for column in range(max(math.floor(low), left), min(math.ceil(high), right)):
                columns.add(column)
        previous = x
    return len(columns)
