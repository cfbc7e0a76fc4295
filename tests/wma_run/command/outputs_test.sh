#!/usr/bin/env bash
# Where wma-run's output goes and what stays behind: -o through links, to
# descriptors, FIFOs and files of every kind; a table formatted on fewer
# threads when threads cannot start or run out of memory; an interrupted
# run, which leaves no temporary file; and input that fits in a memory
# limit, read and written under it on as many threads as may be.
# Usage: outputs_test.sh WMA_RUN WMA_RUN_TEST_SEAMS SAMPLE
set -u
run=$1 seams=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
. "$here/cli_expect.sh"
"$run" "$sample" >"$work/table" 2>/dev/null || fail "plain run failed"
same_table() { cmp -s "$work/table" "$1" || fail "$2: another table ($(wc -l <"$1") lines)"; }
no_temporary_files() {
  local left
  left=$(find "$work" -name '*.tmp-*')
  [ -z "$left" ] || fail "$1: temporary files left: $left"
  rm -f $left
}

# -o names: a link to a file replaces the file and stays a link; a link to
# standard output writes there, as > and >> left it; so does /dev/stdout;
# a FIFO is written in place; - is standard output.
printf 'old\n' >"$work/real.csv"
ln -s real.csv "$work/link.csv"
"$run" "$sample" -o "$work/link.csv" 2>/dev/null || fail "-o through a link failed"
[ -L "$work/link.csv" ] || fail "-o replaced the link itself"
same_table "$work/real.csv" "-o through a link to a file"
ln -s /proc/self/fd/1 "$work/to-stdout"
"$run" "$sample" -o "$work/to-stdout" >"$work/redirected.csv" 2>/dev/null || fail "-o to a link to standard output failed"
same_table "$work/redirected.csv" "-o through a link to standard output"
[ -L "$work/to-stdout" ] || fail "-o replaced the link to standard output"
# A runner that replaced the name's link would replace the system's
# /dev/stdout when run as root, so root tries /proc/self/fd/1 alone.
stdout_names=/proc/self/fd/1
[ "$(id -u)" -eq 0 ] || stdout_names="$stdout_names /dev/stdout"
for name in $stdout_names; do
  printf 'first line\n' >"$work/log.csv"
  "$run" "$sample" -o "$name" >>"$work/log.csv" 2>/dev/null || fail "-o $name failed"
  { printf 'first line\n'; cat "$work/table"; } | cmp -s - "$work/log.csv" || fail "-o $name >> did not append"
done
"$run" "$sample" -o /dev/fd/3 3>"$work/fd3.csv" 2>/dev/null || fail "-o /dev/fd/3 failed"
same_table "$work/fd3.csv" "-o /dev/fd/3"
expect 5 "/dev/fd/9: cannot open the file for writing: Bad file descriptor" "$sample" -o /dev/fd/9
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo.csv" &
"$run" "$sample" -o "$work/fifo" 2>/dev/null || fail "-o FIFO failed"
wait
same_table "$work/from-fifo.csv" "-o FIFO"
[ -p "$work/fifo" ] || fail "-o replaced the FIFO"
"$run" "$sample" -o - >"$work/dash.csv" 2>/dev/null || fail "-o - failed"
same_table "$work/dash.csv" "-o -"
# A hard link: the file is replaced, the other name keeps the old table.
printf 'old\n' >"$work/hard.csv"
ln "$work/hard.csv" "$work/other-name.csv"
"$run" "$sample" -o "$work/hard.csv" 2>/dev/null || fail "-o over a hard link failed"
same_table "$work/hard.csv" "-o over a hard link"
[ "$(cat "$work/other-name.csv")" = old ] || fail "a hard link's other name changed"
# A name of 255 bytes: the temporary file's name stays inside the limit.
long=$work/$(printf 'n%.0s' {1..251}).csv
"$run" "$sample" -o "$long" 2>"$work/long.err" || fail "a 255-byte -o name: $(cat "$work/long.err")"
same_table "$long" "-o with a 255-byte name"
expect 5 "$work: cannot open the file for writing: Is a directory" "$sample" -o "$work"
no_temporary_files "-o"

# What a file's permissions refuse, said as such (root may write anything,
# so these run as nobody).
as_nobody() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
mkdir "$work/locked"
printf 'old\n' >"$work/locked/writable.csv"
printf 'old\n' >"$work/read-only.csv"
chmod 666 "$work/locked/writable.csv"
chmod 444 "$work/read-only.csv"
chmod 555 "$work/locked"
chmod 777 "$work"
as_nobody "$run" "$sample" -o "$work/locked/writable.csv" >"$work/out" 2>"$work/err"
[ $? -eq 5 ] || fail "a file in a read-only folder: not exit 5"
grep -q "locked/writable\.csv: cannot open the file for writing: cannot create a file in its folder $work/locked: Permission denied" \
  "$work/err" || fail "a file in a read-only folder: $(cat "$work/err")"
as_nobody "$run" "$sample" -o "$work/read-only.csv" >"$work/out" 2>"$work/err"
[ $? -eq 5 ] || fail "a read-only file: not exit 5"
grep -q "read-only\.csv: cannot open the file for writing: the file is read-only" "$work/err" ||
  fail "a read-only file: $(cat "$work/err")"
[ "$(cat "$work/read-only.csv")" = old ] || fail "a read-only file was replaced"
chmod 755 "$work/locked"
chmod 700 "$work"

# Formatting threads that cannot start: the table is formatted on those
# that did, down to the calling thread alone, and is the same.
for started in 0 1 3; do
  WMA_TEST_THREADS_THAT_START=$started "$seams" --threads 4 "$sample" >"$work/threads.csv" 2>"$work/threads.err" ||
    fail "$started of 4 threads started: $(cat "$work/threads.err")"
  same_table "$work/threads.csv" "$started of 4 threads started"
done

# Formatting threads out of memory, on a file of many chunks of rows: the
# others format their rows, down to the calling thread alone, and the
# table is the same; exit 6 once the calling thread cannot go on either,
# with a prefix of the table written and said to be incomplete.
awk 'BEGIN { print "Date,Close"; for (i = 0; i < 300000; i++) printf "%d-%02d-%02d,%d.%02d\n", 1900 + int(i / 336) % 200, 1 + int(i / 28) % 12, 1 + i % 28, 50 + i % 37, i % 100 }' \
  >"$work/many-rows.csv"
"$run" --threads 1 "$work/many-rows.csv" >"$work/many-rows.table" 2>/dev/null || fail "many rows on one thread failed"
for failing in 0 2 1@3 0,1,2 workers workers@2; do
  WMA_TEST_OUT_OF_MEMORY=$failing "$seams" --threads 4 "$work/many-rows.csv" >"$work/threads.csv" 2>"$work/threads.err" ||
    fail "formatting threads $failing out of memory: $(cat "$work/threads.err")"
  cmp -s "$work/many-rows.table" "$work/threads.csv" || fail "formatting threads $failing out of memory: another table"
done
WMA_TEST_OUT_OF_MEMORY=workers,calling run=$seams expect 6 "^wma-run: out of memory$" --threads 4 "$sample"
WMA_TEST_OUT_OF_MEMORY=calling run=$seams expect 6 "^wma-run: out of memory$" --threads 1 "$sample"
WMA_TEST_OUT_OF_MEMORY=workers@1,calling@2 "$seams" --threads 4 "$work/many-rows.csv" >"$work/threads.csv" 2>"$work/threads.err"
status=$?
[ "$status" -eq 6 ] || fail "the calling thread out of memory after rows went out: exit $status"
written=$(wc -c <"$work/threads.csv")
[ "$written" -gt 0 ] && [ "$written" -lt "$(wc -c <"$work/many-rows.table")" ] &&
  head -c "$written" "$work/many-rows.table" | cmp -s - "$work/threads.csv" ||
  fail "the calling thread out of memory after rows went out: not a prefix of the table"
grep -q "standard output: the table written there is incomplete" "$work/threads.err" ||
  fail "the calling thread out of memory after rows went out: $(cat "$work/threads.err")"

# An interrupt once the temporary file is in place: the run dies of the
# signal, the target is as it was and no temporary file is left, the
# chart's included. Job control, so that the background run does not
# ignore SIGINT.
set -m
for signal in INT TERM HUP; do
  for paused_at in 1 2; do
    printf 'old table\n' >"$work/target.csv"
    printf 'old chart\n' >"$work/target.svg"
    WMA_TEST_PAUSE_AT_TEMPORARY=$paused_at "$seams" "$sample" -o "$work/target.csv" --chart "$work/target.svg" \
      2>"$work/paused.err" &
    pid=$!
    for _ in $(seq 600); do
      grep -q "paused with" "$work/paused.err" && break
      sleep 0.05
    done
    grep -q "paused with .*\.tmp-" "$work/paused.err" || fail "SIG$signal: never paused: $(cat "$work/paused.err")"
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal at file $paused_at: exit $status"
    [ "$(cat "$work/target.csv")" = "old table" ] || fail "SIG$signal at file $paused_at changed the table"
    # The chart's file comes first and waits, finished, for the table's.
    [ "$(cat "$work/target.svg")" = "old chart" ] || fail "SIG$signal at file $paused_at changed the chart"
    no_temporary_files "SIG$signal at file $paused_at"
  done
done
set +m

# Input that fits in memory is read under a limit it fits in, whatever its
# first rows say: a first date of 200 KB, and short first rows before
# long ones.
if ! sanitized; then
  { echo Date,Close; printf '%0204800d,1\n' 0; yes 2020-01-01,1 | head -n 100000; } >"$work/long-first-date.csv"
  { echo Date,Close; yes ,1 | head -n 1024; yes "$(printf '%060d' 0),1" | head -n 300000; } >"$work/short-first.csv"
  for file in long-first-date short-first; do
    (
      ulimit -v 400000
      "$run" "$work/$file.csv" -o /dev/null 2>"$work/limited.err"
    ) || fail "$file.csv under a memory limit: $(head -c 300 "$work/limited.err")"
  done
  # A run that fits on one thread fits on 64: threads that cannot start or
  # allocate leave their rows to the others.
  for limit in 100000 400000; do
    (
      ulimit -v $limit
      "$run" --threads 64 "$work/many-rows.csv" >"$work/limited.csv" 2>"$work/limited.err"
    ) || fail "64 threads under ulimit -v $limit: $(head -c 300 "$work/limited.err")"
    cmp -s "$work/many-rows.table" "$work/limited.csv" || fail "64 threads under ulimit -v $limit: another table"
  done
fi

finish "wma-run output"
