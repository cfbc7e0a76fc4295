"""A model of how wma-run reads price bars from CSV, written from the rules
alone: it shares no code and no structure with the reader, so that a mistake
the reader's fast path and its general reader share shows up as a
difference from this model.

The rules, every one of them, as this model holds them. Positions are a
line (from 1) and a column (from 1, a byte position in its line); a
byte-order mark at the start of the input is skipped and not counted.

Records and fields
- A record ends at LF or CRLF, and at the end of the input. A CR followed
  by anything but LF is an ordinary byte; a CR as the input's last byte
  ends the line. Fields are separated by commas.
- A field whose first byte is a double quote is quoted: it runs to the next
  lone quote, may hold commas, line breaks and doubled quotes (one quote
  each), and the bytes after its closing quote up to the separator belong to
  it as they are. A quote anywhere else is an ordinary byte. A quoted field
  that the input ends inside is refused, at the field's start: "quoted field
  is not closed".
- A line break inside a quoted field starts a new line, and columns count
  from it.
- A record longer than 64 MiB (67108864 bytes, its line end not counted)
  is refused at the line where it starts, column 1, before anything in it
  is looked at: "the line is longer than 64 MiB (67108864 bytes), the most
  a row may hold". A quoted field left open runs to the end of the input.
- A blank line is a record of one field whose text, quotes removed, is
  empty or only spaces and tabs. Blank lines are skipped everywhere.
- Every field is trimmed of spaces and tabs at both ends before it is read
  as a name, a number, a date or a time (after its quotes are removed).

The header
- The first record that is not blank is the header. Its names are matched
  without regard to ASCII case: Date, Timestamp (both the bar's date),
  Time, Open, High, Low, Close, Volume; every other column is ignored.
- A Time column with neither Date nor Timestamp is the bar's date; beside
  one of them it is the bar's time of day.
- The header's fields are looked at from left to right; the first faulty
  one is reported, at its start:
  - a name holding a byte-order mark (U+FEFF): 'the header's name "NAME"
    holds a byte-order mark (U+FEFF), as if the file started with two' when
    the mark opens the first name on line 1 (the reader skips one mark at
    the start), else '..., which belongs only at the start of the file'
    (NAME without the mark; "standard input" for "the file" there);
  - Date and Timestamp both: "the header names the bar's date twice, as
    FIRST and as SECOND", the two names in the order they stand;
  - any name a second time: "the header names a NAME column twice".
- Without a Close column, at the header's line, column 1:
  - "the file is empty" (at 1:1) when no byte follows the mark, "the file
    holds only blank lines" when the input after the mark holds only
    spaces, tabs, CR and LF, or no record that is not blank ("standard
    input is empty", "standard input holds only ..." for standard input);
  - "no header line: the first line holds numbers, not column names" when
    every field of the header reads as a number;
  - else "the header has no Close column", followed by a hint when the
    header's text holds a NUL or starts with a UTF-16 byte-order mark
    (": the file is not UTF-8 text (NUL bytes or a UTF-16 byte-order mark:
    UTF-16?)"), or else holds a CR (": no line ending found, only lone
    carriage returns (CR), which do not end a line here").
- A header and no bars: "the file has a header but no bars" at the
  header's line, column 1, with the same hints.

Rows
- Every record after the header that is not blank is a bar. A row with
  another number of fields than the header is refused, before its numbers
  are read: "the row has N fields, the header M" ("1 field" for one), where a row of too few
  fields ends (after the bytes of its last field) and at the start of the
  first field past the header's for too many.
- The Open, High, Low, Close and Volume fields are read as numbers, from
  left to right; the first that is none is reported at its start: 'NAME is
  not a number: "TEXT"', or 'NAME is out of the range of a double: "TEXT"'
  for a number past the largest double. TEXT is the field's text, quotes
  removed, untrimmed, shown as messages show text (below).
- A missing Open, High or Low is the close; a missing Volume is 0.

Numbers
- After trimming, one leading "+" is dropped when a digit, a point or a
  letter follows it ("+" alone, "++1" and "+-1" are no numbers). What is
  left must be, whole and in ASCII: an optional "-", then digits with an
  optional point and optional digits after it ("1", "1.", "1.5"), or a point
  and digits (".5"), then an optional exponent (e or E, an optional sign,
  digits); or inf, infinity, nan, or nan(CHARS) with CHARS letters, digits
  and underscores, in any case. Nothing else: no hex, no blanks inside, no
  digit separators, no digits of other scripts.
- The value is the double nearest the decimal number (ties to even). One
  that rounds past the largest double is out of range; one that underflows
  is the nearest double, a zero of its sign.

Dates and times
- The date text is the date field, trimmed; with a Time column beside the
  date, the time field, trimmed, follows it after one space ("DATE TIME");
  an empty time gives the date alone, an empty date the time alone.
  Without a date column every text is empty.
- The bar's Date number is yyyymmdd when the date text starts with
  yyyy-mm-dd or with eight digits, whatever follows; else 0. Months and
  days are not checked.
- The bar's Time number, from a Time column beside the date only, is hhmmss
  when the time text is hh:mm, hh:mm:ss, hhmm or hhmmss exactly (hh:mm and
  hhmm with seconds 00); else 0. Hours and minutes are not checked.

Text in messages
- A field's text is shown with printable ASCII and well-formed UTF-8 as
  they are, a backslash doubled, every other byte as \\xNN (lower-case hex);
  cut after 60 bytes, with "..." in their place.
- A message is "NAME:LINE:COLUMN: " and its text.
"""

import math
import re

MAX_RECORD = 64 << 20
BOM = b"\xef\xbb\xbf"
COMMA, QUOTE, CR, LF = 0x2C, 0x22, 0x0D, 0x0A


class ModelError(Exception):
    """A refused input: where, and what the message says after the place."""

    def __init__(self, line, column, text):
        super().__init__(text)
        self.line, self.column, self.text = line, column, text


class Field:
    def __init__(self, text, line, column, end_line, end_column):
        self.text, self.line, self.column = text, line, column
        self.end_line, self.end_column = end_line, end_column


class Bar:
    def __init__(self):
        self.date = self.time = 0
        self.open = self.high = self.low = self.close = self.volume = 0.0
        self.text = b""

    def numbers(self):
        return [float(self.date), float(self.time), self.open, self.high, self.low, self.close, self.volume]


# --- Text in messages -------------------------------------------------------

def _utf8_length(lead):
    if 0xC2 <= lead <= 0xDF:
        return 2
    if 0xE0 <= lead <= 0xEF:
        return 3
    if 0xF0 <= lead <= 0xF4:
        return 4
    return 0


def shown(text, most=60):
    """text as a message shows a field's text."""
    cut = text[:most]
    out = []
    i = 0
    while i < len(cut):
        byte = cut[i]
        if 0x20 <= byte < 0x7F:
            out.append("\\\\" if byte == 0x5C else chr(byte))
            i += 1
            continue
        length = _utf8_length(byte)
        if length:
            try:
                out.append(cut[i:i + length].decode("utf-8", errors="strict"))
                if len(cut[i:i + length]) == length:
                    i += length
                    continue
                out.pop()
            except UnicodeDecodeError:
                pass
        out.append("\\x%02x" % byte)
        i += 1
    return "".join(out) + ("..." if len(text) > most else "")


# --- Numbers, dates, times ----------------------------------------------------

_DECIMAL = re.compile(rb"-?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
_SPECIAL = re.compile(rb"(-?)(?:(inf|infinity)|nan(?:\([A-Za-z0-9_]*\))?)", re.IGNORECASE)


def trim(text):
    start, end = 0, len(text)
    while start < end and text[start] in b" \t":
        start += 1
    while end > start and text[end - 1] in b" \t":
        end -= 1
    return text[start:end]


def number(text):
    """(value, None) for a number; (None, "range") past the largest double;
    (None, "none") for no number."""
    text = trim(text)
    if len(text) >= 2 and text[:1] == b"+" and text[1:2] not in (b"+", b"-"):
        text = text[1:]
    if _DECIMAL.fullmatch(text):
        value = float(text.decode("ascii"))
        return (None, "range") if math.isinf(value) else (value, None)
    special = _SPECIAL.fullmatch(text)
    if special:
        if special.group(2) is None:
            return math.nan, None
        return (-math.inf if special.group(1) else math.inf), None
    return None, "none"


_DATE = re.compile(rb"([0-9]{4})-([0-9]{2})-([0-9]{2})|([0-9]{8})")
_TIME = re.compile(rb"([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?|([0-9]{4})|([0-9]{6})")


def date_number(text):
    match = _DATE.match(text)
    if not match:
        return 0
    return int(match.group(4) or match.group(1) + match.group(2) + match.group(3))


def time_number(text):
    match = _TIME.fullmatch(text)
    if not match:
        return 0
    if match.group(1):
        return int(match.group(1) + match.group(2) + (match.group(3) or b"00"))
    return int(match.group(4) + b"00") if match.group(4) else int(match.group(5))


# --- Records -------------------------------------------------------------------

def _separator(data, at):
    """Where the unquoted bytes from at end: a comma, LF, a CR before LF or at
    the end, or the end of the input."""
    n = len(data)
    while at < n:
        byte = data[at]
        if byte == COMMA or byte == LF or (byte == CR and (at + 1 == n or data[at + 1] == LF)):
            return at
        at += 1
    return n


def records(data):
    """Yields (line, fields) for every record of data."""
    at = len(BOM) if data.startswith(BOM) else 0
    n = len(data)
    line, line_start = 1, at
    while at < n:
        record_line, record_start = line, at
        fields = []
        while True:
            field_line, column = line, at - line_start + 1
            if at < n and data[at] == QUOTE:
                text = bytearray()
                i = at + 1
                while True:
                    if i >= n:
                        if n - record_start > MAX_RECORD:
                            raise _too_long(record_line)
                        raise ModelError(field_line, column, "quoted field is not closed")
                    byte = data[i]
                    if byte == QUOTE:
                        if i + 1 < n and data[i + 1] == QUOTE:
                            text.append(QUOTE)
                            i += 2
                            continue
                        i += 1
                        break
                    if byte == LF:
                        line, line_start = line + 1, i + 1
                    text.append(byte)
                    i += 1
                end = _separator(data, i)
                text += data[i:end]
                text = bytes(text)
            else:
                end = _separator(data, at)
                text = data[at:end]
            fields.append(Field(text, field_line, column, line, end - line_start + 1))
            if end < n and data[end] == COMMA:
                at = end + 1
                continue
            if end - record_start > MAX_RECORD:
                raise _too_long(record_line)
            if end >= n:
                at = n
            else:
                at = end + (2 if data[end] == CR else 1)
                line, line_start = line + 1, at
            break
        yield record_line, fields


def _too_long(line):
    return ModelError(line, 1, "the line is longer than 64 MiB (67108864 bytes), the most a row may hold")


def blank(fields):
    return len(fields) == 1 and trim(fields[0].text) == b""


# --- The price table -------------------------------------------------------------

NUMBER_COLUMNS = ["open", "high", "low", "close", "volume"]
SHOWN = {"date": "Date", "timestamp": "Timestamp", "time": "Time", "open": "Open", "high": "High", "low": "Low",
         "close": "Close", "volume": "Volume"}


def _hint(header_text):
    if b"\0" in header_text or header_text.startswith(b"\xff\xfe") or header_text.startswith(b"\xfe\xff"):
        return ": the file is not UTF-8 text (NUL bytes or a UTF-16 byte-order mark: UTF-16?)"
    if b"\r" in header_text:
        return ": no line ending found, only lone carriage returns (CR), which do not end a line here"
    return ""


def read(data, noun="the file"):
    """(bars, has_dates) for data, or raises ModelError; messages call the
    input noun ("the file", "standard input")."""
    stream = records(data)
    header_line, header = None, None
    for line, fields in stream:
        if not blank(fields):
            header_line, header = line, fields
            break
    body = data[len(BOM):] if data.startswith(BOM) else data
    nothing = (noun + " is empty") if body == b"" else (noun + " holds only blank lines")
    if header is None:
        raise ModelError(1, 1, nothing)

    where = {}  # column role -> field index
    date_name = None
    for index, field in enumerate(header):
        if BOM in field.text:
            name = field.text.replace(BOM, b"", 1)
            second = index == 0 and field.line == 1 and field.text.startswith(BOM)
            raise ModelError(field.line, field.column, 'the header\'s name "%s" holds a byte-order mark (U+FEFF), %s'
                             % (shown(name), ("as if %s started with two" if second else
                                              "which belongs only at the start of %s") % noun))
        name = trim(field.text).lower().decode("latin-1")
        if name not in SHOWN:
            continue
        role = "date" if name in ("date", "timestamp") else name
        if role in where:
            if role == "date" and name != date_name:
                raise ModelError(field.line, field.column, "the header names the bar's date twice, as %s and as %s"
                                 % (SHOWN[date_name], SHOWN[name]))
            raise ModelError(field.line, field.column, "the header names a %s column twice" % SHOWN[name])
        if role == "date":
            date_name = name
        where[role] = index
    if "date" not in where and "time" in where:
        where["date"] = where.pop("time")
    header_text = b"".join(field.text for field in header)
    if "close" not in where:
        if all(byte in b" \t\r\n" for byte in body):
            raise ModelError(1, 1, nothing)
        if all(number(field.text)[0] is not None for field in header):
            raise ModelError(header_line, 1, "no header line: the first line holds numbers, not column names")
        raise ModelError(header_line, 1, "the header has no Close column" + _hint(header_text))

    numbered = sorted((where[role], role) for role in NUMBER_COLUMNS if role in where)
    bars = []
    for line, fields in stream:
        if blank(fields):
            continue
        if len(fields) != len(header):
            if len(fields) < len(header):
                place = (fields[-1].end_line, fields[-1].end_column)
            else:
                place = (fields[len(header)].line, fields[len(header)].column)
            raise ModelError(*place, "the row has %d field%s, the header %d"
                             % (len(fields), "" if len(fields) == 1 else "s", len(header)))
        bar = Bar()
        for index, role in numbered:
            value, fault = number(fields[index].text)
            if fault:
                what = "is out of the range of a double" if fault == "range" else "is not a number"
                raise ModelError(fields[index].line, fields[index].column,
                                 '%s %s: "%s"' % (SHOWN[role], what, shown(fields[index].text)))
            setattr(bar, role, value)
        for role in ("open", "high", "low"):
            if role not in where:
                setattr(bar, role, bar.close)
        if "date" in where:
            date = trim(fields[where["date"]].text)
            bar.date = date_number(date)
            bar.text = date
            if "time" in where:
                time = trim(fields[where["time"]].text)
                bar.time = time_number(time)
                bar.text = b" ".join(part for part in (date, time) if part)
        bars.append(bar)
    if not bars:
        raise ModelError(header_line, 1, "the file has a header but no bars" + _hint(header_text))
    return bars, "date" in where
