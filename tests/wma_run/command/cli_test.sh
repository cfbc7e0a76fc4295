#!/usr/bin/env bash
# wma-run from the outside: exit codes, error messages, no partial table on
# standard output, the input forms, and live runs agreeing with one call.
# Usage: cli_test.sh WMA_RUN SAMPLE THROWING_PLUGIN NO_EXECUTE_PLUGIN OUT_OF_MEMORY_PLUGIN
set -u
run=$1 sample=$2 throwing=$3 no_execute=$4 out_of_memory=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
. "$here/cli_expect.sh"

printf '' >"$work/empty.csv"
printf '1,2\n3,4\n' >"$work/noheader.csv"
printf 'Date,Open\nd,1\n' >"$work/noclose.csv"
printf 'Date,Close\nd,1\nd,x1\n' >"$work/nan.csv"
printf 'Date,Open,Close\nd,1,2\nd,1\n' >"$work/short.csv"
printf 'Date,Close\n' >"$work/headeronly.csv"
printf 'Close\n1\n2\n' >"$work/gap-free.csv"

expect 1 "missing\.csv: cannot open" "$work/missing.csv"
expect 1 "empty\.csv:1:1: the file is empty" "$work/empty.csv"
expect 1 "noheader\.csv:1:1: no header" "$work/noheader.csv"
expect 1 "noclose\.csv:1:1: .*no Close column" "$work/noclose.csv"
expect 1 "nan\.csv:3:3: Close is not a number: \"x1\"" "$work/nan.csv"
expect 1 "short\.csv:3:4: the row has 2 fields, the header 3" "$work/short.csv"
expect 1 "headeronly\.csv:1:1: .*no bars" "$work/headeronly.csv"
# The name of an input: backslashes as typed, standard input by one name,
# from the reader's errors and the source's alike.
printf 'Close\n"1\n' >"$work/back\\slash.csv"
expect 1 "back\\\\slash\.csv:2:1: quoted field is not closed" "$work/back\\slash.csv"
printf 'Close\nx\n' >"$work/back\\slash.csv"
expect 1 "back\\\\slash\.csv:2:1: Close is not a number" "$work/back\\slash.csv"
expect 1 "no\\\\such\.csv: cannot open" "$work/no\\such.csv"
printf 'Close\nx\n' | "$run" - >/dev/null 2>"$work/err"
grep -q "^wma-run: standard input:2:1: Close is not a number" "$work/err" || fail "standard input named '$(cat "$work/err")'"
expect 2 "--length: 'abc' is not a number" --length abc "$sample"
expect 2 "--length: '' is not a number" --length "" "$sample"
expect 2 "--start-bar: '1.5'" --start-bar 1.5 "$sample"
expect 2 "--length: '\+-1' is not a number" --length +-1 "$sample"
expect 2 "--start-bar: '\+-5'" --start-bar +-5 "$sample"
expect 2 "--length: '1e999' is out of the range of a double" --length 1e999 "$sample"
expect 2 "-o: the file name is empty" -o "" "$sample"
expect 2 "--chart: the file name is empty" --chart "" "$sample"
expect 2 "--plugin: the file name is empty" --plugin "" "$sample"
expect 1 "$work: cannot read: Is a directory" "$work"
expect 3 "x\\\\x1b\\[2Jy" --plugin "$(printf 'x\033[2Jy')" "$sample"
"$run" --start-bar +5 --length +9 --threads +2 "$sample" >"$work/plus.out" 2>/dev/null || fail "a leading + is refused"
"$run" --start-bar 5 --length 9 "$sample" | cmp -s - "$work/plus.out" || fail "+5 and +9 read otherwise than 5 and 9"
expect 2 "--start-bar: '9999999999'" --start-bar 9999999999 "$sample"
expect 2 "--threads: '0' is not a whole number from 1 to 64" --threads 0 "$sample"
expect 2 "--threads: 'x'" --threads x "$sample"
expect 2 "--threads: '\+-2'" --threads +-2 "$sample"
expect 2 "^wma-run: .*--frobnicate" --frobnicate "$sample"
expect 2 "^wma-run: BARS is required" 
expect 2 "^wma-run: BARS: the file name is empty" ""
# The chart takes standard output only when the table goes to a file.
expect 2 "^wma-run: --chart: '-' is standard output, where the table goes" --chart - "$sample"
expect 2 "^wma-run: --chart: '-' is standard output" --chart - -o - "$sample"
"$run" "$sample" --chart - -o "$work/chart-table.csv" >"$work/chart.svg" 2>/dev/null || fail "--chart - -o FILE failed"
head -c 5 "$work/chart.svg" | grep -q '<?xml' || fail "--chart - wrote '$(head -c 40 "$work/chart.svg")'"
[ "$(wc -l <"$work/chart-table.csv")" -eq 5551 ] || fail "--chart - -o FILE: the table has $(wc -l <"$work/chart-table.csv") lines"
# A plug-in name that is a file is taken as it is, and what is wrong with
# it said; one that is not gets the platform's suffix.
expect 3 "cannot load plug-in '$work/nan\.csv': .*nan\.csv" --plugin "$work/nan.csv" "$sample"
expect 3 "cannot load plug-in '$work/nonesuch\.so'" --plugin "$work/nonesuch" "$sample"
# The reader's papercuts: each a clear message.
printf '\xEF\xBB\xBF\xEF\xBB\xBFDate,Close\nd,1\n' >"$work/two-marks.csv"
expect 1 "two-marks\.csv:1:1: the header's name \"Date\" holds a byte-order mark" "$work/two-marks.csv"
printf 'Close,Open\r1,2\r3,4\r' >"$work/lone-cr.csv"
expect 1 "lone-cr\.csv:1:1: the file has a header but no bars: no line ending found, only lone carriage returns" \
  "$work/lone-cr.csv"
printf 'Date,Close,Volume\n"two\nlines",1\n' >"$work/spanning.csv"
expect 1 "spanning\.csv:3:9: the row has 2 fields, the header 3" "$work/spanning.csv"
printf 'Date,Close\n"a""b",1\n"a""b"\n' >"$work/quoted-short.csv"
expect 1 "quoted-short\.csv:3:7: the row has 1 field, the header 2" "$work/quoted-short.csv"
expect 1 "^wma-run: /dev/zero:1:1: the line is longer than 64 MiB" /dev/zero
{ printf 'Close\n1\n'; head -c $(((64 << 20) + 1)) /dev/zero | tr '\0' x; printf '\n'; } >"$work/long-line.csv"
expect 1 "long-line\.csv:3:1: the line is longer than 64 MiB" "$work/long-line.csv"
{ printf 'Close\n1\n'; head -c $((64 << 20)) /dev/zero | tr '\0' x; printf '\n'; } >"$work/longest-line.csv"
expect 1 "longest-line\.csv:3:1: Close is not a number: \"xxxx" "$work/longest-line.csv"
rm -f "$work/long-line.csv" "$work/longest-line.csv"
# A number that underflows is the nearest double, a zero of its sign; only
# one past the largest double is out of range.
printf 'Close\n1e-400\n-1e-400\n0.000%s1\n4e-320\n' "$(printf '0%.0s' {1..400})" >"$work/tiny.csv"
"$run" --length 2 "$work/tiny.csv" >"$work/tiny.out" 2>"$work/tiny.err" || fail "underflowing closes: $(cat "$work/tiny.err")"
[ "$(cut -d, -f3 "$work/tiny.out" | tr '\n' ' ')" = "close 0 -0 0 4e-320 " ] ||
  fail "underflowing closes read as $(cut -d, -f3 "$work/tiny.out" | tr '\n' ' ')"
"$run" --length 1e-400 "$sample" >/dev/null 2>&1 || fail "--length 1e-400 refused"
printf 'Close\n1e400\n' >"$work/huge.csv"
expect 1 "huge\.csv:2:1: Close is out of the range of a double: \"1e400\"" "$work/huge.csv"
expect 3 "cannot load plug-in '$work/none\.so'" --plugin "$work/none.so" "$sample"
expect 3 "plug-in '.*' does not export Execute" --plugin "$no_execute" "$sample"
expect 4 "Execute threw: test plug-in: no prices today" --plugin "$throwing" "$sample"
expect 6 "^wma-run: out of memory while the plug-in's Execute ran" --plugin "$out_of_memory" "$sample"
# Bad data is reported before the plug-in is loaded.
expect 1 "nan\.csv:3:3" --plugin "$work/none.so" "$work/nan.csv"

"$run" --help >"$work/help" 2>&1 || fail "--help exits non-zero"
grep -q -- "--live" "$work/help" || fail "--help does not describe --live"
[ "$("$run" --version)" = "wma-run 1.0.0" ] || fail "--version prints '$("$run" --version)'"

# The table: one row per bar after the header, standard input like a file,
# -o like standard output.
"$run" "$sample" >"$work/table" 2>"$work/summary" || fail "plain run failed"
[ "$(wc -l <"$work/table")" -eq 5551 ] || fail "table has $(wc -l <"$work/table") lines"
[ "$(head -1 "$work/table")" = "bar,date,close,WMA" ] || fail "header is $(head -1 "$work/table")"
grep -qx "wma-run: bars 5550, Execute calls 1, MaxLookBack 8, LookBackExceeded 1, series \"/s_WMA,2\" 5550 values" \
  "$work/summary" || fail "summary is $(cat "$work/summary")"
"$run" - <"$sample" >"$work/stdin" 2>/dev/null || fail "stdin run failed"
cmp -s "$work/table" "$work/stdin" || fail "standard input gives another table"
"$run" "$sample" -o "$work/file" 2>/dev/null || fail "-o run failed"
cmp -s "$work/table" "$work/file" || fail "-o gives another table"
"$run" --length nan "$sample" 2>/dev/null | sed -n 2p | grep -qx "0,1985-01-02,3.08,nan" || fail "nan length"
"$run" --length -inf "$sample" 2>/dev/null | sed -n 2p | grep -qx "0,1985-01-02,3.08,0" || fail "-inf length"
"$run" --length -0.5 "$sample" 2>/dev/null | sed -n 2p | grep -qx "0,1985-01-02,3.08,-0" || fail "-0.5 length"

# The same table whatever the number of threads that format it.
for threads in 1 2 7; do
  "$run" --threads "$threads" "$sample" >"$work/threads" 2>/dev/null || fail "--threads $threads failed"
  cmp -s "$work/table" "$work/threads" || fail "--threads $threads gives another table"
done

# Through a pipe as from a file; standard error holds the summary alone.
cat "$sample" | "$run" - >"$work/piped" 2>"$work/piped.err" || fail "piped run failed"
cmp -s "$work/table" "$work/piped" || fail "a pipe on standard input gives another table"
[ "$(wc -l <"$work/piped.err")" -eq 1 ] || fail "standard error holds more than the summary: $(cat -A "$work/piped.err")"

# -o replaces its file only once the table is complete: a failed run leaves
# it as it was, -o may name the input, and no temporary file stays behind.
printf 'old table\n' >"$work/kept"
expect 1 "nan\.csv:3:3" "$work/nan.csv" -o "$work/kept"
[ "$(cat "$work/kept")" = "old table" ] || fail "a failed run changed the -o file"
cp "$sample" "$work/self.csv"
"$run" "$work/self.csv" -o "$work/self.csv" 2>/dev/null || fail "-o naming the input failed"
cmp -s "$work/table" "$work/self.csv" || fail "-o naming the input gives another table"
"$run" "$sample" -o "$work/kept" 2>/dev/null || fail "-o over an existing file failed"
cmp -s "$work/table" "$work/kept" || fail "-o over an existing file gives another table"
leftover=$(find "$work" -name '*.tmp-*')
[ -z "$leftover" ] || fail "temporary files left: $leftover"
expect 5 "$work/no/such/folder/t\.csv: cannot open the file for writing" "$sample" -o "$work/no/such/folder/t.csv"

# A table that cannot be fully written is an error.
# Out of memory exits 6 (not under a sanitizer, whose runtime needs more
# address space than the limit leaves).
if ! sanitized; then
  (
    ulimit -v 400000
    { echo Close; yes 1 | head -n 40000000; } | "$run" - >/dev/null 2>"$work/oom.err"
  )
  status=$?
  [ "$status" -eq 6 ] || fail "running out of memory exits $status, not 6 ($(head -c 200 "$work/oom.err"))"
  grep -q "out of memory" "$work/oom.err" || fail "running out of memory says '$(head -c 200 "$work/oom.err")'"
fi

if [ -w /dev/full ]; then
  expect 5 "/dev/full: cannot write the file: No space left on device" "$sample" -o /dev/full
  "$run" "$sample" >/dev/full 2>"$work/full.err"
  status=$?
  [ "$status" -eq 5 ] || fail "writing to a full standard output exits $status"
  grep -q "standard output: cannot write the table: No space left on device" "$work/full.err" ||
    fail "full standard output: $(cat "$work/full.err")"
fi

# Live runs print the same table and figures as one call.
for length in 9 14 2.5 0 -0.5 nan inf 1; do
  for start in 0 5 -2 5549 6000; do
    "$run" --length "$length" --start-bar "$start" "$sample" >"$work/one" 2>"$work/one.err" || fail "run $length"
    "$run" --length "$length" --start-bar "$start" --live "$sample" >"$work/live" 2>"$work/live.err" ||
      fail "live run $length"
    cmp -s "$work/one" "$work/live" || fail "--live table differs for length $length from bar $start"
    sed 's/Execute calls [0-9]*, //' "$work/one.err" >"$work/one.sum"
    sed 's/Execute calls [0-9]*, //' "$work/live.err" >"$work/live.sum"
    cmp -s "$work/one.sum" "$work/live.sum" || fail "--live summary differs for length $length from bar $start"
    grep -q "Execute calls 5550," "$work/live.err" || fail "--live made $(cat "$work/live.err")"
  done
done

# Bars that form tick by tick, and a history then a stream, print the
# table of one call; the summary counts every call.
for ticks in 1 2 4 7; do
  for length in 9 2.5 0; do
    "$run" --length "$length" "$sample" >"$work/one" 2>/dev/null || fail "run $length"
    "$run" --length "$length" --ticks "$ticks" "$sample" >"$work/ticks" 2>"$work/ticks.err" ||
      fail "--ticks $ticks run $length: $(cat "$work/ticks.err")"
    cmp -s "$work/one" "$work/ticks" || fail "--ticks $ticks table differs for length $length"
    grep -q "Execute calls $((5550 * ticks))," "$work/ticks.err" || fail "--ticks $ticks made $(cat "$work/ticks.err")"
  done
done
"$run" --live-from 5000 --ticks 3 --start-bar 100 "$sample" >"$work/stream" 2>"$work/stream.err" ||
  fail "--live-from: $(cat "$work/stream.err")"
"$run" --start-bar 100 "$sample" | cmp -s - "$work/stream" || fail "--live-from 5000 --ticks 3 table differs"
grep -q "Execute calls 1651," "$work/stream.err" || fail "--live-from 5000 --ticks 3 made $(cat "$work/stream.err")"
expect 2 "--ticks: '0' is not a whole number from 1" --ticks 0 "$sample"
expect 2 "--ticks: '2.5' is not a whole number from 1" --ticks 2.5 "$sample"
expect 2 "--live-from: '-1' is not a whole number from 0" --live-from -1 "$sample"
expect 2 "--live-from: 5551 is beyond the 5550 bars of the input" --live-from 5551 "$sample"

# The chart is put in place only once the table is too: a run whose table
# cannot be written leaves the old chart, and no temporary file.
printf 'old chart\n' >"$work/kept.svg"
if [ -w /dev/full ]; then
  expect 5 "/dev/full: cannot write the file" "$sample" -o /dev/full --chart "$work/kept.svg"
  [ "$(cat "$work/kept.svg")" = "old chart" ] || fail "a run whose table failed replaced the chart"
fi
expect 5 "cannot open the file for writing" "$sample" -o "$work/no/such/folder/t.csv" --chart "$work/kept.svg"
[ "$(cat "$work/kept.svg")" = "old chart" ] || fail "a run whose table could not be opened replaced the chart"
"$run" "$sample" -o "$work/t.csv" --chart "$work/kept.svg" 2>/dev/null || fail "-o with --chart failed"
grep -q "<svg" "$work/kept.svg" || fail "a run that succeeded left the old chart"
leftover=$(find "$work" -name '*.tmp-*')
[ -z "$leftover" ] || fail "temporary files left: $leftover"

# -o and --chart naming one file are refused before anything is read (the
# input here does not exist): one name, two spellings, a hard link, a
# symbolic link, a name not yet made, and standard output both ways.
mkdir -p "$work/sub"
printf 'x\n' >"$work/same"
ln -f "$work/same" "$work/same.hard"
ln -sf "$work/same" "$work/same.link"
for pair in "$work/same $work/same" "$work/same $work/sub/../same" "$work/same $work/same.hard" \
  "$work/same.link $work/same" "$work/new.svg $work/sub/../new.svg"; do
  set -- $pair
  expect 2 "-o and --chart name the same file" "$work/missing.csv" -o "$1" --chart "$2"
done
[ ! -e "$work/new.svg" ] || fail "a refused run made its output"
expect 2 "--chart: '/dev/stdout' is standard output, where the table goes" "$work/missing.csv" --chart /dev/stdout
"$run" "$work/missing.csv" --chart "$work/to-stdout.svg" >"$work/to-stdout.svg" 2>"$work/err"
[ $? -eq 2 ] && grep -q "is standard output" "$work/err" || fail "--chart naming where standard output goes: $(cat "$work/err")"

# The chart's window: one option at most, with --chart, and a window that
# holds bars of the input.
expect 2 "--chart-last: a window of 0 bars shows nothing" "$sample" --chart "$work/w.svg" --chart-last 0
expect 2 "--chart-last: '-3' is not a whole number" "$sample" --chart "$work/w.svg" --chart-last -3
expect 2 "--chart-last: the last 5551 bars asked for, and the input has 5550" "$sample" --chart "$work/w.svg" \
  --chart-last 5551
expect 2 "--chart-bars: the first bar, 9, comes after the last, 3" "$work/missing.csv" --chart "$work/w.svg" \
  --chart-bars 9 3
expect 2 "--chart-bars: bar 5550 is past the input's last bar, 5549" "$sample" --chart "$work/w.svg" \
  --chart-bars 5000 5550
expect 2 "--chart-dates: no bar is dated '2006-12-31'" "$sample" --chart "$work/w.svg" \
  --chart-dates 2006-01-03 2006-12-31
expect 2 "--chart-dates: the first bar dated '2006-12-29' \(bar 5549\) comes after" "$sample" --chart "$work/w.svg" \
  --chart-dates 2006-12-29 2006-01-03
expect 2 "--chart-dates: the input has no date column" "$work/gap-free.csv" --chart "$work/w.svg" --chart-dates 1 2
expect 2 "requires --chart|--chart-last" "$sample" --chart-last 5
expect 2 "excludes" "$sample" --chart "$work/w.svg" --chart-last 5 --chart-bars 1 2
[ ! -e "$work/w.svg" ] || fail "a refused window wrote a chart"
# The three kinds name the same bars the same way, and the table keeps
# every bar.
"$run" "$sample" --chart "$work/last.svg" --chart-last 250 >"$work/window-table" 2>/dev/null || fail "--chart-last"
cmp -s "$work/table" "$work/window-table" || fail "a chart window changed the table"
"$run" "$sample" -o /dev/null --chart "$work/bars.svg" --chart-bars 5300 5549 2>/dev/null || fail "--chart-bars"
"$run" "$sample" -o /dev/null --chart "$work/dates.svg" --chart-dates 2006-01-04 2006-12-29 2>/dev/null ||
  fail "--chart-dates"
cmp -s "$work/last.svg" "$work/bars.svg" && cmp -s "$work/last.svg" "$work/dates.svg" ||
  fail "the last 250 bars, bars 5300 to 5549 and their dates chart otherwise"
grep -q "bars 5300 to 5549 of 5550 (2006-01-04 to 2006-12-29)" "$work/last.svg" || fail "the title does not name the window"
# Live runs, which hand the host their bars piece by piece, chart the same
# bars as one call does.
"$run" "$sample" -o /dev/null --chart "$work/all.svg" 2>/dev/null || fail "--chart"
for mode in --live "--ticks 2" "--live-from 5000"; do
  # shellcheck disable=SC2086 # the mode is an option and its value
  "$run" "$sample" $mode -o /dev/null --chart "$work/live-last.svg" --chart-last 250 2>/dev/null || fail "$mode --chart-last"
  cmp -s "$work/last.svg" "$work/live-last.svg" || fail "$mode charts its last 250 bars otherwise"
  # shellcheck disable=SC2086
  "$run" "$sample" $mode -o /dev/null --chart "$work/live-all.svg" 2>/dev/null || fail "$mode --chart"
  cmp -s "$work/all.svg" "$work/live-all.svg" || fail "$mode charts all bars otherwise"
done

finish "wma-run command"
