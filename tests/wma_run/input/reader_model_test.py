"""wma-run's reader against the model in reader_model.py: a table of edge
rows, then seeded files built from the same pieces. Every input is read
five ways (the fast path, the general reader alone, blocks of a few bytes,
ranges of a few bytes on several threads, and through a pipe in blocks of a
few bytes on several threads);
each must give what the model gives: the same bars, every field bit for bit,
the same date texts, or the same error (exit code 1, message, line and
column) and an empty standard output.

Usage: reader_model_test.py WMA_RUN_WITH_TEST_SEAMS BAR_FIELDS_PLUGIN
"""

import concurrent.futures
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader_model  # noqa: E402

RUNNER, PLUGIN = sys.argv[1], sys.argv[2]
MODES = {"fast": {}, "general": {"WMA_TEST_GENERAL_READER": "1"}, "blocks": {"WMA_TEST_READ_BLOCK": "5"},
         "ranges": {"WMA_TEST_READ_RANGE": "3"}, "pipe": {"WMA_TEST_READ_RANGE": "3"}}
# Threads each mode reads on: ranges of a few bytes need more than one.
THREADS = {"ranges": "4", "pipe": "4"}
# Modes that give the input through a pipe, named so in messages.
PIPED = {"pipe"}
PLOTS = b"bar,date,close,Date,Time,Open,High,Low,Close,Volume"

# --- The table of edge rows -----------------------------------------------------
# Each row: a name, the input, and what the rules say at a glance ("bars N",
# or "error L:C TEXT" with a part of the message), which pins the model too.

GOOD_NUMBERS = [
    "1", "-1", "+1", "0", "-0", "+0", "00012", "1.", ".5", "+.5", "-.5", "-1.", "1e5", "1E5", "1e+5", "1e-5",
    "+1e-5", "1.5E-07", "0.1", "52.074000000000005", "3.14159265358979323846264338327950288", "1e22",
    "123456789012345678901234567890", "9007199254740993", "1.7976931348623157e308", "1.7976931348623158e308",
    "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-400", "-1e-400", "1e-99999999999",
    "0e99999", "nan", "NaN", "NAN", "-nan", "+nan", "nan()", "nan(abc_1)", "inf", "Inf", "INF", "infinity",
    "Infinity", "-inf", "+inf", "-infinity", " 1 ", "\t1\t", " \t+2 \t", '"1"', '" 1 "', '"1" ', '"+1"', '"1"5',
]
BAD_NUMBERS = [
    ("", "not"), (" ", "not"), ('""', "not"), ("+", "not"), ("-", "not"), ("++1", "not"), ("+-1", "not"),
    ("-+1", "not"), ("--1", "not"), (".", "not"), ("e5", "not"), ("1e", "not"), ("1e+", "not"), ("1.5.2", "not"),
    ("0x10", "not"), ("1_0", "not"), ("1 0", "not"), ("\u0661", "not"), ("\uff11", "not"), ("nan(", "not"),
    ("nan(a b)", "not"), ("infinit", "not"), ("infx", "not"), ("in", "not"), ("1d", "not"), ("1f", "not"),
    ("1\r2", "not"), ("\v1", "not"), ("\u00a01", "not"), ("true", "not"), ("1e999", "range"), ("-1e999", "range"),
    ("1.7976931348623159e308", "range"), ("1e99999999999999999999", "range"), ('"1e999"', "range"),
]


def number_rows():
    rows = []
    for text in GOOD_NUMBERS:
        rows.append(("number " + repr(text), "Close\n%s\n" % text, "bars 1"))
        rows.append(("number first of two " + repr(text), "Close,Date\n%s,d\n" % text, "bars 1"))
        rows.append(("number last, CRLF " + repr(text), "Date,Close\r\nd,%s\r\n" % text, "bars 1"))
    for text, fault in BAD_NUMBERS:
        message = "is not a number" if fault == "not" else "is out of the range"
        rows.append(("bad number " + repr(text), "Close,Date\n1,d\n%s,d\n" % text, "error 3:1 Close " + message))
        rows.append(("bad number in the middle " + repr(text), "Date,High,Close\nd,%s,1\n" % text,
                     "error 2:3 High " + message))
    return rows


EDGE_ROWS = number_rows() + [
    # Columns and names.
    ("every column, shuffled", "Volume,Close,Low,High,Open,Date\n5,4,3,2,1,2024-01-02\n", "bars 1"),
    ("names in any case", "DATE,ClOsE,oPeN\nd,1,2\n", "bars 1"),
    ("names trimmed and quoted", '"Close" ,"Date"\t, Open\n1,d,2\n', "bars 1"),
    ("a quote after a space is a byte of the name", ' "Close"\n1\n', "error 1:1 the header has no Close column"),
    ("quoted name with spaces inside", '" Close "\n1\n', "bars 1"),
    ("other columns ignored, text in them", 'Symbol,Close,Note\nX,1,"a, b"\nY,2,\n', "bars 2"),
    ("Open alone beside Close", "Open,Close\n1,2\n", "bars 1"),
    ("Volume missing is 0, High and Low the close", "Close,Open\n3,1\n", "bars 1"),
    ("Time alone is the date", "Time,Close\n2020-01-01 10:00,1\n", "bars 1"),
    ("Timestamp", "Timestamp,Close\n2020-01-01 10:00,1\n", "bars 1"),
    ("Date and Time", "Date,Time,Close\n2024-01-02,09:30,1\n2024-01-02,0931,2\n", "bars 2"),
    ("Time before Date", "Time,Date,Close\n093015,20240102,1\n", "bars 1"),
    ("Timestamp and Time", "Timestamp,Time,Close\n2024-01-02,09:30:15,1\n", "bars 1"),
    ("no date column", "Close\n1\n2\n", "bars 2"),
    # Dates.
    ("dates in both forms", "Date,Close\n2024-01-02,1\n20240102,2\n", "bars 2"),
    ("a date with a time after it", "Date,Close\n2024-01-02T09:30,1\n2024010209,2\n", "bars 2"),
    ("dates that are no yyyymmdd", "Date,Close\n2024/01/02,1\n2024-1-2,2\n202401,3\n-2024-01-02,4\n", "bars 4"),
    ("a dash in one place only", "Date,Close\n2024-0102,1\n202401-02,2\n2024010-2,3\n", "bars 3"),
    ("months and days unchecked", "Date,Close\n2024-13-45,1\n99999999,2\n", "bars 2"),
    ("dates trimmed", "Date,Close\n  2024-01-02 \t,1\n", "bars 1"),
    ("a quoted date with a comma", 'Date,Close\n"Jan 2, 1985",1\n', "bars 1"),
    ("a quoted date with doubled quotes", 'Date,Close\n"say ""hi""",1\n', "bars 1"),
    ("a date over two lines", 'Date,Close\n"a\nb",1\nc,2\n', "bars 2"),
    ("a date over two lines with CRLF", 'Date,Close\r\n"a\r\nb",1\r\n', "bars 1"),
    ("a date with text after its quote", 'Date,Close\n"a"b"c,1\n', "bars 1"),
    ("a quote inside an unquoted date", 'Date,Close\na"b,1\n', "bars 1"),
    ("a date with a lone CR", "Date,Close\na\rb,1\n", "bars 1"),
    ("a date with a NUL and bytes not UTF-8", "Date,Close\na\0\xff\xc3\xa9,1\n", "bars 1"),
    ("a byte-order mark inside a date", "Date,Close\n\ufeff2024-01-02,1\n", "bars 1"),
    ("an empty date", "Date,Close\n,1\n", "bars 1"),
    # Times.
    ("times in every form", "Date,Time,Close\nd,09:30,1\nd,09:30:15,2\nd,0930,3\nd,093015,4\n", "bars 4"),
    ("times that are none", "Date,Time,Close\nd,9:30,1\nd,09:30:,2\nd,09:3000,3\nd,0930:00,4\nd,09-30,5\n"
     "d,0930151,6\nd,093,7\n", "bars 7"),
    ("hours unchecked", "Date,Time,Close\nd,99:99,1\n", "bars 1"),
    ("times trimmed", "Date,Time,Close\nd, 09:30\t,1\n", "bars 1"),
    ("an empty time", "Date,Time,Close\n2024-01-02,,1\n2024-01-02, ,2\n2024-01-02,\"\",3\n", "bars 3"),
    ("an empty date beside a time", "Date,Time,Close\n,09:30,1\n,,2\n", "bars 2"),
    # Line ends, marks, blank lines.
    ("CRLF", "Date,Close\r\nd,1\r\ne,2\r\n", "bars 2"),
    ("CRLF and LF mixed", "Date,Close\r\nd,1\ne,2\r\n", "bars 2"),
    ("no final line end", "Close\n1\n2", "bars 2"),
    ("a CR at the very end", "Close\n1\r", "bars 1"),
    ("a CR at the very end after a date", "Close,Date\n1,d\r", "bars 1"),
    ("byte-order mark", "\ufeffDate,Close\n2001-01-01,1\n", "bars 1"),
    ("byte-order mark and CRLF", "\ufeffDate,Close\r\nd,1\r\n", "bars 1"),
    ("blank lines everywhere", "\n\nClose\n\n1\n   \n\t\n2\n\n", "bars 2"),
    ("blank lines with CRLF", "\r\n \r\nClose\r\n\r\n1\r\n", "bars 1"),
    ("quoted blank lines", 'Close\n""\n" "\n1\n', "bars 1"),
    ("a line of one comma is no blank", "Close\n,\n", "error 2:2 the row has 2 fields, the header 1"),
    ("a header after blank lines", "\n \nDate,Close\nd,x\n", "error 4:3 Close is not a number"),
    # Quotes.
    ("a quoted close", 'Date,Close\nd,"1"\n', "bars 1"),
    ("a doubled quote in a name", 'Date,"Cl""ose",Close\nd,1,2\n', "bars 1"),
    ("a quoted field over three lines, then an error", 'Date,Close\n"a\nb\nc",x\n', "error 4:4 Close is not"),
    ("open quote", 'Date,Close\n"d,1\n', "error 2:1 quoted field is not closed"),
    ("open quote late in a row", 'Date,Close\nx,1\nd,"1\n', "error 3:3 quoted field is not closed"),
    ("open quote in the header", 'Date,"Close\n1,2\n', "error 1:6 quoted field is not closed"),
    ("open quote after a bad number", 'Date,Open,Close\nd,x,"1\n', "error 2:5 quoted field is not closed"),
    ("a lone quote at the end", 'Close\n1\n"', "error 3:1 quoted field is not closed"),
    # Too few, too many.
    ("too few fields", "Date,Open,Close\nd,1\n", "error 2:4 the row has 2 fields, the header 3"),
    ("too few on the first row of many", "Date,Close\nd\ne,1\n", "error 2:2 the row has 1 field, the header 2"),
    ("too few after quotes", 'Date,Open,Close\n"d""",1\n', "error 2:8 the row has 2 fields, the header 3"),
    ("too few after a spanning field", 'Date,Open,Close\n"long\nd",1\n', "error 3:5 the row has 2 fields"),
    ("too few with CRLF", "Date,Open,Close\r\nd,1\r\n", "error 2:4 the row has 2 fields"),
    ("too few with text after a quote", 'Date,Open,Close\n"d"xy,1\n', "error 2:8 the row has 2 fields"),
    ("too many fields", "Date,Close\nd,1,2\n", "error 2:5 the row has 3 fields, the header 2"),
    ("too many by an empty field", "Date,Close\nd,1,\n", "error 2:5 the row has 3 fields, the header 2"),
    ("too many, past a quoted field", 'Date,Close\n"a,b",1,2\n', "error 2:9 the row has 3 fields"),
    ("too many wins over a bad number", "Date,Close\nd,x,2\n", "error 2:5 the row has 3 fields"),
    ("too few wins over a bad number", "Date,Open,Close\nd,x\n", "error 2:4 the row has 2 fields"),
    ("the first of two bad numbers", "Close,Open\nx,y\n", "error 2:1 Close is not a number"),
    ("the first of two bad numbers, Volume before Open", "Date,Volume,Open,Close\nd,v,o,1\n",
     "error 2:3 Volume is not a number"),
    ("out of range before a bad number", "High,Low,Close\n1e999,x,1\n", "error 2:1 High is out of the range"),
    # The header.
    ("empty", "", "error 1:1 the file is empty"),
    ("only blanks", " \r\n\n\t\n", "error 1:1 the file holds only blank lines"),
    ("one blank line without a line end", "  ", "error 1:1 the file holds only blank lines"),
    ("three blanks, as many bytes as a mark", "   ", "error 1:1 the file holds only blank lines"),
    ("one line end", "\n", "error 1:1 the file holds only blank lines"),
    ("only lone CRs and spaces", " \r \r", "error 1:1 the file holds only blank lines"),
    ("only a byte-order mark", "\ufeff", "error 1:1 the file is empty"),
    ("a byte-order mark and blank lines", "\ufeff\n\n", "error 1:1 the file holds only blank lines"),
    ("only quoted blank lines", '""\n" "\n', "error 1:1 the file holds only blank lines"),
    ("two byte-order marks", "\ufeff\ufeffDate,Close\nd,1\n",
     "error 1:1 holds a byte-order mark (U+FEFF), as if the file started with two"),
    ("a byte-order mark after blank lines", "\n\ufeffDate,Close\nd,1\n",
     "error 2:1 holds a byte-order mark (U+FEFF), which belongs only at the start of the file"),
    ("a byte-order mark after a mark and blank lines", "\ufeff\n\ufeffDate,Close\nd,1\n",
     "error 2:1 holds a byte-order mark (U+FEFF), which belongs only at the start of the file"),
    ("a byte-order mark after blanks", "  \ufeffDate,Close\nd,1\n",
     "error 1:1 holds a byte-order mark (U+FEFF), which belongs only at the start of the file"),
    ("a byte-order mark in a later name", "Close,\ufeffDate\nd,1\n",
     "error 1:7 holds a byte-order mark (U+FEFF), which belongs only at the start of the file"),
    ("numbers first", "1.5,2\n3,4\n", "error 1:1 no header line"),
    ("one number first", "\n1\n2\n", "error 2:1 no header line"),
    ("special numbers first", "nan,+inf, 1e5 \n1,2,3\n", "error 1:1 no header line"),
    ("numbers and a gap first", "1,,2\n", "error 1:1 the header has no Close column"),
    ("no Close", "Date,Open\nx,1\n", "error 1:1 the header has no Close column"),
    ("no Close after blank lines", "\n\nDate,Open\n", "error 3:1 the header has no Close column"),
    ("lone CRs", "Date,Close\r1,2\r", "error 1:1 no line ending found"),
    ("lone CRs, Close first", "Close,Date\r1,2\r", "error 1:1 no line ending found"),
    ("UTF-16 with its mark", "\ufeffDate,Close\n".encode("utf-16-le").decode("latin-1"), "error 1:1 not UTF-8"),
    ("UTF-16 big-endian", "\ufeffClose\n1\n".encode("utf-16-be").decode("latin-1"), "error 1:1 not UTF-8"),
    ("a NUL in the header", "Da\0te,Open\n", "error 1:1 not UTF-8"),
    ("header only", "Date,Close\n", "error 1:1 the file has a header but no bars"),
    ("header only after a blank line", "\nDate,Close\n", "error 2:1 the file has a header but no bars"),
    ("header and blank lines", "Date,Close\n\n  \n", "error 1:1 the file has a header but no bars"),
    ("header only, no line end", "Close", "error 1:1 the file has a header but no bars"),
    ("header only with a lone CR", "Close,x\ry\n", "error 1:1 the file has a header but no bars: no line ending"),
    ("Close twice", "Close,close\n1,2\n", "error 1:7 the header names a Close column twice"),
    ("Open twice", "Open,Close, OPEN\n1,2,3\n", "error 1:12 the header names a Open column twice"),
    ("Time twice", "Date,Time,Close,time\nd,t,1,t\n", "error 1:17 the header names a Time column twice"),
    ("Time twice without Date", "Time,Close,Time\nd,1,t\n", "error 1:12 the header names a Time column twice"),
    ("Date twice", "Date,Close,date\nd,1,e\n", "error 1:12 the header names a Date column twice"),
    ("Timestamp twice", "Timestamp,Close,TIMESTAMP\nd,1,e\n",
     "error 1:17 the header names a Timestamp column twice"),
    ("Date and Timestamp", "Date,Timestamp,Close\nd,e,1\n",
     "error 1:6 the header names the bar's date twice, as Date and as Timestamp"),
    ("Timestamp and Date", "Timestamp,Close,Date\nd,1,e\n",
     "error 1:17 the header names the bar's date twice, as Timestamp and as Date"),
    ("Date, Timestamp and Date", "Date,Timestamp,Date,Close\n", "error 1:6 as Date and as Timestamp"),
    ("two marks", "\ufeff\ufeffDate,Close\n", "error 1:1 the header's name \"Date\" holds a byte-order mark"),
    ("a mark in a later name", "Date,\ufeffClose\nd,1\n", "error 1:6 holds a byte-order mark"),
    ("a mark in an ignored name", "Close,No\ufefft\n1,2\n", "error 1:7 holds a byte-order mark"),
    ("a mark after a repeat", "Close,Close,\ufeffx\n", "error 1:7 names a Close column twice"),
    ("a repeat after a mark", "\ufeff\ufeffClose,Close\n", "error 1:1 holds a byte-order mark"),
    # Text in messages.
    ("control bytes shown escaped", "Close\n\x1b[31m\0x\xff\\\n", "error 2:1 Close is not a number: \"\\x1b[31m\\x00"),
    ("UTF-8 shown as it is", "Close\ncaf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n", "error 2:1 Close is not a number"),
    ("UTF-8 not well formed", "Close\n\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82\n", "error 2:1 \\xc0\\xaf"),
    ("a long field cut", "Close\n" + "y" * 1000 + "\n", "error 2:1 yyy..."),
    ("a field cut inside a UTF-8 letter", "Close\n" + "y" * 59 + "\xc3\xa9\n", "error 2:1 \\xc3..."),
    ("a field of 60 bytes is not cut", "Close\n" + "y" * 60 + "\n", "error 2:1 yy\""),
    ("a quoted field shown without its quotes", 'Close\n" x ""y"" "\n', "error 2:1 Close is not a number: \" x \"y\" \""),
]


# --- Seeded files from the same pieces ------------------------------------------

def seeded_file(rng):
    roles = ["close"] + [role for role in ("date", "open", "high", "low", "volume", "time", "note")
                          if rng.random() < 0.5]
    if "time" in roles and "date" not in roles and rng.random() < 0.5:
        roles.append("timestamp")
    rng.shuffle(roles)

    def spell_name(role):
        name = {"note": "Note"}.get(role, role.capitalize())
        name = "".join(ch.upper() if rng.random() < 0.3 else ch for ch in name)
        if rng.random() < 0.15:
            name = rng.choice([" ", "\t"]) + name + rng.choice(["", " "])
        if rng.random() < 0.15:
            name = '"' + name + '"'
        return name

    def number_text():
        if rng.random() < 0.03:
            return rng.choice([text for text, _ in BAD_NUMBERS])
        if rng.random() < 0.2:
            return rng.choice(GOOD_NUMBERS)
        if rng.random() < 0.1:
            return "%.*fe%d" % (rng.randint(0, 20), rng.uniform(-10, 10), rng.randint(-340, 320))
        value = rng.choice([rng.uniform(-1e6, 1e6), rng.uniform(0, 100), rng.randint(-99, 99)])
        text = rng.choice(["%r", "%.3f", "%g", "%.17e", "%d" if isinstance(value, int) else "%.1f"]) % value
        return ("+" + text if rng.random() < 0.1 and not text.startswith("-") else text)

    def text_piece(pieces):
        text = rng.choice(pieces)
        if rng.random() < 0.1:
            text = rng.choice([" ", "\t"]) + text + rng.choice(["", " ", "\t"])
        return text

    def quoted(text):
        if rng.random() < 0.15 or any(ch in text for ch in ',"\n'):
            inside = text.replace('"', '""')
            return '"' + inside + '"' + (rng.choice(["", "x", ' "']) if rng.random() < 0.05 else "")
        return text

    dates = ["2024-01-02", "20240103", "1985-01-02T10:00", "2024/01/04", "Jan 2, 1985", "", "d", 'say "hi"',
             "a\nb", "2024-0102", "\xc3\xa9t\xc3\xa9"]
    times = ["09:30", "09:30:15", "0930", "093015", "", "9:30", "09:30:", "x", " 10:00 "]
    notes = ["", "hello", "a, b", "q\"q", "multi\r\nline", "\x01"]
    line_end = rng.choice(["\n", "\r\n", "mixed"])

    def end():
        return rng.choice(["\n", "\r\n"]) if line_end == "mixed" else line_end

    out = []
    if rng.random() < 0.1:
        out.append("\ufeff")
    if rng.random() < 0.1:
        out.append(end())
    out.append(",".join(spell_name(role) for role in roles) + end())
    for _ in range(rng.randint(0, 6)):
        if rng.random() < 0.08:
            out.append(rng.choice(["", " ", "\t", '""']) + end())
            continue
        fields = []
        for role in roles:
            if role in ("date", "timestamp"):
                fields.append(quoted(text_piece(dates)))
            elif role == "time":
                fields.append(quoted(text_piece(times)))
            elif role == "note":
                fields.append(quoted(text_piece(notes)))
            else:
                fields.append(quoted(number_text()) if rng.random() < 0.1 else number_text())
        if rng.random() < 0.03:
            fields = fields[:-1] if rng.random() < 0.5 and len(fields) > 1 else fields + ["1"]
        out.append(",".join(fields) + end())
    text = "".join(out)
    if rng.random() < 0.15:
        text = text.rstrip("\r\n")
    return text


# --- Running and comparing -------------------------------------------------------

def split_table(out):
    """The output table's rows, each a list of fields (bytes), read by CSV's
    rules: the date alone may be quoted."""
    rows, fields, field, at, quoted = [], [], bytearray(), 0, False
    while at < len(out):
        byte = out[at:at + 1]
        if quoted:
            if byte == b'"' and out[at + 1:at + 2] == b'"':
                field += b'"'
                at += 1
            elif byte == b'"':
                quoted = False
            else:
                field += byte
        elif byte == b'"':
            quoted = True
        elif byte == b",":
            fields.append(bytes(field))
            field = bytearray()
        elif byte == b"\n":
            fields.append(bytes(field))
            rows.append(fields)
            fields, field = [], bytearray()
        else:
            field += byte
        at += 1
    return rows


def same_number(expected, text):
    if text == b"nan":
        return math.isnan(expected)
    try:
        value = float(text)
    except ValueError:
        return False
    return struct.pack("<d", value) == struct.pack("<d", expected)


def check(path, data, mode):
    """None when wma-run read data at path as the model does, else what differs."""
    env = dict(os.environ)
    env.update(MODES[mode])
    piped = mode in PIPED
    done = subprocess.run([RUNNER, "--plugin", PLUGIN, "--threads", THREADS.get(mode, "1"), "-" if piped else path],
                          input=data if piped else None, capture_output=True, env=env, timeout=120)
    try:
        bars, _ = reader_model.read(data, "standard input" if piped else "the file")
    except reader_model.ModelError as error:
        name = "standard input" if piped else path
        message = ("wma-run: %s:%d:%d: %s\n" % (name, error.line, error.column, error.text)).encode("utf-8")
        if done.returncode != 1 or done.stdout or done.stderr != message:
            return "expected exit 1 and %r, got exit %d, %r (standard output %d bytes)" % (
                message, done.returncode, done.stderr[:400], len(done.stdout))
        return None
    if done.returncode != 0:
        return "expected %d bars, got exit %d: %r" % (len(bars), done.returncode, done.stderr[:400])
    rows = split_table(done.stdout)
    if not rows or rows[0] != PLOTS.split(b","):
        return "unexpected table header %r" % (rows[:1],)
    if len(rows) - 1 != len(bars):
        return "expected %d bars, got %d rows" % (len(bars), len(rows) - 1)
    names = ["Date", "Time", "Open", "High", "Low", "Close", "Volume"]
    for index, (bar, row) in enumerate(zip(bars, rows[1:])):
        if len(row) != 10 or row[0] != str(index).encode():
            return "bar %d: malformed row %r" % (index, row)
        if row[1] != bar.text:
            return "bar %d: date text %r, the model's %r" % (index, row[1], bar.text)
        if not same_number(bar.close, row[2]):
            return "bar %d: close %r, the model's %r" % (index, row[2], bar.close)
        for name, expected, text in zip(names, bar.numbers(), row[3:]):
            if not same_number(expected, text):
                return "bar %d: %s %r, the model's %r" % (index, name, text, expected)
    return None


def glance(expectation, data):
    """What the model says against the row's own expectation: None when they
    agree."""
    kind, _, rest = expectation.partition(" ")
    try:
        bars, _ = reader_model.read(data)
        said = "bars %d" % len(bars)
        agrees = kind == "bars" and said == expectation
    except reader_model.ModelError as error:
        said = "error %d:%d %s" % (error.line, error.column, error.text)
        place, _, text = rest.partition(" ")
        agrees = kind == "error" and place == "%d:%d" % (error.line, error.column) and text in error.text
    return None if agrees else "the model says %r" % said


def main():
    # A row with a character past U+00FF is UTF-8; any other spells its bytes.
    cases = [(name, text.encode("utf-8" if any(ord(ch) > 0xFF for ch in text) else "latin-1"), expectation)
             for name, text, expectation in EDGE_ROWS]
    rng = random.Random(20240611)
    for number in range(400):
        cases.append(("seeded file %d" % number, seeded_file(rng).encode("utf-8"), None))

    failures = []
    for name, data, expectation in cases:
        if expectation is not None:
            wrong = glance(expectation, data)
            if wrong:
                failures.append("%s: the row expects %r, %s; input %r" % (name, expectation, wrong, data))

    with tempfile.TemporaryDirectory(prefix="reader-model-") as folder:
        jobs = []
        for number, (name, data, _) in enumerate(cases):
            path = os.path.join(folder, "case-%d.csv" % number)
            with open(path, "wb") as file:
                file.write(data)
            for mode in MODES:
                jobs.append((name, path, data, mode))
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(16, (os.cpu_count() or 2) * 2)) as pool:
            results = pool.map(lambda job: (job, check(job[1], job[2], job[3])), jobs)
            for (name, _, data, mode), wrong in results:
                if wrong:
                    failures.append("%s (%s): %s; input %r" % (name, mode, wrong, data[:300]))

    for failure in failures[:60]:
        print("FAIL " + failure)
    if len(failures) > 60:
        print("... and %d more" % (len(failures) - 60))
    checks = len(jobs) + sum(1 for case in cases if case[2] is not None)
    print("%d passed, %d failed" % (checks - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
