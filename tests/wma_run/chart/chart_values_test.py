"""Charts of extreme values and of text that is not UTF-8 are valid SVG.

Usage: chart_values_test.py WMA_RUN

For closes far from ordinary prices (huge, tiny, subnormal, infinite, a
single value) and for dates and file names that are not UTF-8, the chart
must parse as XML, and its price ticks must read as numbers that rise.
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import xml.dom.minidom

run = sys.argv[1]
cases = {
    "huge": b"Close\n1e64\n2e64\n",
    "tiny": b"Close\n1e-62\n2e-62\n",
    "subnormal": b"Close\n-1e-310\n1e-310\n",
    "infinite": b"Close\n-inf\n1\n",
    "smallest": b"Close\n1e-320\n",
    "widest": b"Close\n1e299\n-1e299\n",
    "as wide as doubles go": b"Close\n1.7976931348623155e308\n-1.7976931348623157e308\n",
    "one value near the largest": b"Close\n1.7e308\n",
    "one value": b"Close\n5\n5\n5\n",
    "not UTF-8 dates": b"Date,Close\n2024-01-02,1\n\xff\xfe\x1b[2J,2\n",
}
failures = []
with tempfile.TemporaryDirectory() as work:
    for name, text in cases.items():
        csv = pathlib.Path(work) / (name.replace(" ", "-") + "-\xe9.csv")  # a file name beyond ASCII too
        csv.write_bytes(text)
        svg = pathlib.Path(work) / "chart.svg"
        result = subprocess.run([run, str(csv), "--chart", str(svg)], capture_output=True)
        if result.returncode != 0:
            failures.append(f"{name}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
            continue
        try:
            document = xml.dom.minidom.parse(str(svg))
        except Exception as error:  # noqa: BLE001 - any parse failure is the finding
            failures.append(f"{name}: not well-formed: {error}")
            continue
        axis = [g for g in document.getElementsByTagName("g") if g.getAttribute("id") == "y-axis"][0]
        labels = [t.firstChild.data for t in axis.getElementsByTagName("text")]
        try:
            ticks = [float(label) for label in labels]
        except ValueError:
            failures.append(f"{name}: tick labels that are no numbers: {labels}")
            continue
        if len(ticks) < 2 or any(b <= a for a, b in zip(ticks, ticks[1:])) or any(len(l) > 12 for l in labels):
            failures.append(f"{name}: tick labels do not rise, or are too long: {labels}")
if failures:
    sys.exit("\n".join(failures))
print(f"{len(cases)} charts well-formed")
