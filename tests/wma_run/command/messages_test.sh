#!/usr/bin/env bash
# Every line wma-run writes to standard error, where it must appear and
# where it must not: each case below gives the whole of standard error,
# line by line, so a line missing and a line too many both fail. The
# lines:
#   the summary                       after a run that succeeded, alone
#   the error                         one line, after any failure
#   "Run with --help for more information."   after a usage error only
#   "NAME: the table written there is incomplete"   after a failure once
#                                     blocks have gone where they stay
#                                     (standard output, a descriptor, a
#                                     FIFO), never for a file replaced
#                                     nor for an error before any block
#   "NAME: the chart written there is complete"   after a failure of the
#                                     table once a chart went whole to a
#                                     stream
# Usage: messages_test.sh WMA_RUN SAMPLE THROWING_PLUGIN OUT_OF_MEMORY_PLUGIN
set -u
run=$1 sample=$2 throwing=$3 out_of_memory=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
. "$here/cli_expect.sh"

summary='wma-run: bars [0-9]+, Execute calls [0-9]+, MaxLookBack [0-9]+, LookBackExceeded [01], series "/s_WMA,2" [0-9]+ values'
help='Run with --help for more information\.'
incomplete() { printf 'wma-run: %s: the table written there is incomplete' "$1"; }

# lines CODE PATTERN... -- ARGS...: wma-run ARGS exits CODE, and its
# standard error is one line for each PATTERN (an extended regular
# expression matching the whole line), in order. Standard output goes to
# $to ($work/out unless set; closed for closed), standard input is $from
# (/dev/null unless set; closed for closed); ulimit -f
# $file_limit when set, with SIGXFSZ ignored so that a write past it fails
# as a full disk does.
lines() {
  local code=$1
  shift
  local patterns=()
  while [ "$1" != -- ]; do
    patterns+=("$1")
    shift
  done
  shift
  (
    if [ -n "${file_limit:-}" ]; then
      trap '' XFSZ
      ulimit -f "$file_limit"
    fi
    if [ "${from:-}" = closed ]; then
      exec 0<&-
    else
      exec <"${from:-/dev/null}"
    fi
    if [ "${to:-}" = closed ]; then
      exec timeout 20 "$run" "$@" >&- 2>"$work/err"
    fi
    exec timeout 20 "$run" "$@" >"${to:-$work/out}" 2>"$work/err"
  )
  local status=$?
  local what="wma-run $*${to:+ >$to}${file_limit:+ (ulimit -f $file_limit)}"
  [ "$status" -eq "$code" ] || fail "$what: exit $status, expected $code"
  local got=()
  mapfile -t got <"$work/err"
  local i
  for ((i = 0; i < ${#patterns[@]} || i < ${#got[@]}; ++i)); do
    if [ "$i" -ge "${#got[@]}" ]; then
      fail "$what: line $((i + 1)) missing, /${patterns[i]}/"
    elif [ "$i" -ge "${#patterns[@]}" ]; then
      fail "$what: line $((i + 1)) too many: '${got[i]}'"
    elif ! [[ ${got[i]} =~ ^${patterns[i]}$ ]]; then
      fail "$what: line $((i + 1)) is '${got[i]}', not /${patterns[i]}/"
    fi
  done
}

printf 'Date,Close\nd,1\nd,x1\n' >"$work/nan.csv"
# A table of several blocks (a block is 1 MiB).
{
  echo Close
  seq 1 300000
} >"$work/big.csv"

# Success: the summary alone, wherever the outputs go.
lines 0 "$summary" -- "$sample"
lines 0 "$summary" -- "$sample" -o "$work/table.csv"
lines 0 "$summary" -- "$sample" -o "$work/table.csv" --chart "$work/chart.svg"
lines 0 "$summary" -- "$sample" -o "$work/table.csv" --chart -
lines 0 "$summary" -- --live --threads 2 "$sample"

# Failures before any block: the error alone, and the help line after a
# usage error only.
lines 1 "wma-run: $work/nan\.csv:3:3: Close is not a number: \"x1\"" -- "$work/nan.csv"
lines 1 "wma-run: $work/missing\.csv: cannot open .*" -- "$work/missing.csv"
lines 2 "wma-run: --length: 'abc' is not a number" "$help" -- --length abc "$sample"
lines 2 "wma-run: .*--frobnicate.*" "$help" -- --frobnicate "$sample"
lines 2 "wma-run: BARS is required.*" "$help" --
lines 2 "wma-run: --chart: '-' is standard output, where the table goes.*" "$help" -- --chart - "$sample"
lines 2 "wma-run: -o and --chart name the same file.*" "$help" -- "$sample" -o "$work/s" --chart "$work/s"
lines 2 "wma-run: --chart-last: the last 5551 bars asked for, and the input has 5550" "$help" -- \
  "$sample" --chart "$work/w.svg" --chart-last 5551
lines 3 "wma-run: cannot load plug-in '$work/none\.so'.*" -- --plugin "$work/none.so" "$sample"
lines 4 "wma-run: the plug-in's Execute threw: test plug-in: no prices today" -- --plugin "$throwing" "$sample"
lines 6 "wma-run: out of memory while the plug-in's Execute ran.*" -- --plugin "$out_of_memory" "$sample"
lines 5 "wma-run: $work/no/such/t\.csv: cannot open the file for writing: .*" -- "$sample" -o "$work/no/such/t.csv"
lines 5 "wma-run: /dev/fd/9: cannot open the file for writing: Bad file descriptor" -- "$sample" -o /dev/fd/9

# An input with nothing to read says what it holds, and calls standard
# input by its name, whether it is closed, empty, a file or a pipe:
# FROM (a file's bytes, or closed)|ARGUMENT|THE MESSAGE AFTER "wma-run: "
printf '\xef\xbb\xbf\n\xef\xbb\xbfDate,Close\n' >"$work/late-mark.csv"
printf '\xef\xbb\xbf\xef\xbb\xbfDate,Close\n' >"$work/two-marks.csv"
: >"$work/empty.csv"
printf '\n \n\t\n' >"$work/blank.csv"
mark="the header's name \"Date\" holds a byte-order mark \(U\+FEFF\)"
while IFS='|' read -r input argument message; do
  from=$input lines 1 "wma-run: $message" -- "$argument"
  [ "$input" = closed ] || [ "$argument" != - ] ||
    from=<(cat "$input") lines 1 "wma-run: $message" -- "$argument"
done <<CASES
closed|-|standard input:1:1: standard input is empty
/dev/null|-|standard input:1:1: standard input is empty
$work/empty.csv|-|standard input:1:1: standard input is empty
$work/blank.csv|-|standard input:1:1: standard input holds only blank lines
/dev/null|$work/empty.csv|$work/empty\.csv:1:1: the file is empty
/dev/null|$work/blank.csv|$work/blank\.csv:1:1: the file holds only blank lines
$work/late-mark.csv|-|standard input:2:1: $mark, which belongs only at the start of standard input
/dev/null|$work/late-mark.csv|$work/late-mark\.csv:2:1: $mark, which belongs only at the start of the file
$work/two-marks.csv|-|standard input:1:1: $mark, as if standard input started with two
/dev/null|$work/two-marks.csv|$work/two-marks\.csv:1:1: $mark, as if the file started with two
CASES

# Nothing written, nothing said to be incomplete: standard output closed,
# a device that takes no byte.
closed="wma-run: standard output: cannot write the table: it is closed"
to=closed lines 5 "$closed" -- "$sample"
to=closed lines 5 "$closed" -- "$sample" -o /proc/self/fd/1
to=closed lines 5 "$closed" -- "$sample" -o -
to=closed lines 5 "wma-run: standard output: cannot write the chart: it is closed" -- \
  "$sample" -o "$work/table.csv" --chart -
to=closed lines 0 "$summary" -- "$sample" -o "$work/closed.csv"
"$run" "$sample" >"$work/table" 2>/dev/null || fail "plain run failed"
cmp -s "$work/table" "$work/closed.csv" || fail "standard output closed: another table in the -o file"
if [ -w /dev/full ]; then
  to=/dev/full lines 5 "wma-run: standard output: cannot write the table: No space left on device" -- "$sample"
  lines 5 "wma-run: /dev/full: cannot write the file: No space left on device" -- "$sample" -o /dev/full
fi
# Standard error closed: a file the run opens does not take its place, so
# no message lands in the table.
"$run" "$sample" -o "$work/no-errors.csv" --chart "$work/no-errors.svg" 2>&- || fail "standard error closed: failed"
cmp -s "$work/table" "$work/no-errors.csv" || fail "standard error closed: another table"

# Failures once blocks have gone out: the second line where they stay.
file_limit=2048
lines 5 "wma-run: standard output: cannot write the table: File too large" "$(incomplete "standard output")" -- \
  "$work/big.csv"
to=/dev/null lines 5 "wma-run: /dev/fd/3: cannot write the file: File too large" "$(incomplete /dev/fd/3)" -- \
  "$work/big.csv" -o /dev/fd/3 3>"$work/fd3.csv"
# A file replaced keeps what it held: nothing of the table is there.
printf 'old table\n' >"$work/kept.csv"
lines 5 "wma-run: $work/kept\.csv: cannot write the file: File too large" -- "$work/big.csv" -o "$work/kept.csv"
[ "$(cat "$work/kept.csv")" = "old table" ] || fail "a table that failed replaced its file"
# A chart on a stream is whole there before the table is written: a
# table that then fails says so; a chart in a file says nothing, as it
# is kept out of place.
lines 5 "wma-run: $work/kept\.csv: cannot write the file: File too large" \
  "wma-run: standard output: the chart written there is complete" -- "$work/big.csv" -o "$work/kept.csv" --chart -
tail -c 7 "$work/out" | grep -q '</svg>' || fail "the chart on standard output is not whole"
unset file_limit
to=/dev/null lines 5 "wma-run: /dev/full: cannot write the file: No space left on device" \
  "wma-run: /dev/fd/3: the chart written there is complete" -- \
  "$sample" -o /dev/full --chart /dev/fd/3 3>"$work/fd3.svg"
tail -c 7 "$work/fd3.svg" | grep -q '</svg>' || fail "the chart on /dev/fd/3 is not whole"
# The outputs are opened before the input is read: a table that cannot be
# made is refused before the chart is drawn, and nothing reaches its stream.
to=/dev/null lines 5 "wma-run: $work/no/such/t\.csv: cannot open the file for writing: .*" -- \
  "$sample" -o "$work/no/such/t.csv" --chart /dev/fd/3 3>"$work/fd3.svg"
[ ! -s "$work/fd3.svg" ] || fail "a chart was drawn for a table that could not be made"
lines 5 "wma-run: $work/no/such/t\.csv: cannot open the file for writing: .*" -- \
  "$sample" -o "$work/no/such/t.csv" --chart "$work/chart.svg"
# A FIFO whose reader goes away after a byte, with SIGPIPE ignored: the
# write fails, the reader had a prefix.
mkfifo "$work/fifo"
head -c 1 "$work/fifo" >/dev/null &
(
  trap '' PIPE
  exec "$run" "$work/big.csv" -o "$work/fifo" >/dev/null 2>"$work/err"
)
status=$?
wait
[ "$status" -eq 5 ] || fail "a FIFO closed early: exit $status"
[ "$(sed -n 1p "$work/err")" = "wma-run: $work/fifo: cannot write the file: Broken pipe" ] &&
  [ "$(sed -n 2p "$work/err")" = "$(incomplete "$work/fifo")" ] && [ "$(wc -l <"$work/err")" -eq 2 ] ||
  fail "a FIFO closed early: $(cat "$work/err")"

finish "wma-run message"
