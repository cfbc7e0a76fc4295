#!/usr/bin/env bash
# wma-run.exe --follow under Wine: a file appended while it is followed, and
# a pipe written row by row. Each row's line is in the table before the next
# row is written; Ctrl-C (SIGINT, which Wine hands over as one) ends the
# file's run as its input's end does, and the pipe's run ends at its end:
# the last bar closed, the summary, exit 0.
# Usage: follow_feed.sh WINE_RUN WMA_RUN_EXE
set -u
wine_run=$1 exe=$2
work=$(mktemp -d)
run_pid=
trap '[ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Wine's start-up is slow the first time; after it a line comes at once.
limit=60

# Waits until FILE has COUNT lines, the last ending as LAST, or the limit
# passes; true when it has.
lines_come() {
  local file=$1 count=$2 last=$3 waited=0
  while [ "$waited" -lt $((limit * 20)) ]; do
    [ "$(wc -l <"$file")" -ge "$count" ] && break
    sleep 0.05
    waited=$((waited + 1))
  done
  [ "$(wc -l <"$file")" -eq "$count" ] && tail -n 1 "$file" | grep -q -- "$last\$"
}

# Each row, and the lines the table holds once it is answered: the header
# and bar 0's forming line; then bar 0 again in place; then bar 0 closed and
# bar 1 forming.
rows=("2024-01-01,1" "2024-01-01,3" "2024-01-02,2")
counts=(2 3 5)
lasts=("0,2024-01-01,1,1,forming" "0,2024-01-01,3,3,forming" "1,2024-01-02,2,2.8,forming")
ends=(6 "1,2024-01-02,2,2.8,closed")

# Writes each row with WRITE and waits for its lines in KIND.out.
answer_rows() {
  local kind=$1 write=$2 i
  for i in 0 1 2; do
    "$write" "${rows[$i]}"
    lines_come "$work/$kind.out" "${counts[$i]}" "${lasts[$i]}" ||
      fail "$kind: row $i not answered in time: $(cat "$work/$kind.out" "$work/$kind.err")"
  done
}

# The run of KIND, told to end by HOW, ended normally.
ended() {
  local kind=$1 how=$2 status
  wait "$run_pid"
  status=$?
  run_pid=
  [ "$status" -eq 0 ] || fail "$kind: $how: exit $status: $(cat "$work/$kind.err")"
  lines_come "$work/$kind.out" "${ends[0]}" "${ends[1]}" || fail "$kind: the last bar not closed: $(cat "$work/$kind.out")"
  grep -q '^wma-run: bars 2, Execute calls 3,' "$work/$kind.err" || fail "$kind: summary: $(cat "$work/$kind.err")"
}

# A file: its header now, each row appended while the run follows it.
printf 'Date,Close\r\n' >"$work/feed.csv"
"$wine_run" "$exe" --follow "$work/feed.csv" >"$work/file.out" 2>"$work/file.err" &
run_pid=$!
append_row() { printf '%s\r\n' "$1" >>"$work/feed.csv"; }
answer_rows file append_row
kill -INT "$run_pid"
ended file "Ctrl-C"

# A pipe: the same rows, one at a time, then its end.
mkfifo "$work/feed"
"$wine_run" "$exe" --follow - <"$work/feed" >"$work/pipe.out" 2>"$work/pipe.err" &
run_pid=$!
exec 7>"$work/feed"
printf 'Date,Close\n' >&7
send_row() { printf '%s\n' "$1" >&7; }
answer_rows pipe send_row
exec 7>&-
ended pipe "its end"

[ "$failures" -eq 0 ] || exit 1
echo "wma-run.exe followed a file and a pipe under Wine"
