#!/usr/bin/env bash
# Signals sent to wma-run from outside while its temporary files are in
# place: each signal that ends the run leaves the targets as they were and
# no temporary file, and the run dies of that signal; a signal ignored
# when the run started stays ignored, and the run goes on to its table.
# The tests' build of the runner pauses once its Nth temporary file is in
# place (WMA_TEST_PAUSE_AT_TEMPORARY) until a file appears
# (WMA_TEST_RESUME_WHEN).
# Usage: signals_test.sh WMA_RUN_TEST_SEAMS SAMPLE
set -u
seams=$1 sample=$2
run=$seams
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
. "$here/cli_expect.sh"
# Signals whose default is a core dump must not leave cores about.
ulimit -c 0
cd "$work" || exit 1
"$seams" "$sample" >"$work/table" 2>/dev/null || fail "plain run failed"

# start_paused AT [COMMAND...]: starts the run in the background (through
# COMMAND, when given, which ends by running what follows it) with the
# table and chart going to files that hold "old table" and "old chart",
# and returns once it has paused with its temporary file number AT in
# place. Sets pid.
start_paused() {
  local at=$1
  shift
  # The run's standard error is emptied here, not by its redirection, which
  # the background shell may make only after the wait below has read the
  # last run's.
  rm -f "$work/resume"
  : >"$work/paused.err"
  printf 'old table\n' >"$work/target.csv"
  printf 'old chart\n' >"$work/target.svg"
  WMA_TEST_PAUSE_AT_TEMPORARY=$at WMA_TEST_RESUME_WHEN="$work/resume" \
    "$@" "$seams" "$sample" -o "$work/target.csv" --chart "$work/target.svg" \
    </dev/null >"$work/paused.out" 2>"$work/paused.err" &
  pid=$!
  for _ in $(seq 600); do
    grep -q "paused with" "$work/paused.err" && break
    sleep 0.05
  done
  grep -q "paused with .*\.tmp-" "$work/paused.err" || fail "never paused at file $at: $(cat "$work/paused.err")"
}

# The files a run left as they were before it.
old_files_kept() {
  [ "$(cat "$work/target.csv")" = "old table" ] || fail "$1 changed the table"
  # The chart's file comes first and waits, finished, for the table's.
  [ "$(cat "$work/target.svg")" = "old chart" ] || fail "$1 changed the chart"
}

# Job control, so that a run in the background does not ignore SIGINT and
# SIGQUIT.
set -m

# The signals that must end the run cleanly: every one the system names
# whose default action ends a process, but for KILL, which nothing can
# catch, and the faults, which keep their default action (and a
# sanitizer's handlers).
keeps_running="CHLD CONT STOP TSTP TTIN TTOU URG WINCH"
uncatchable_or_fault="KILL SEGV BUS FPE ILL ABRT TRAP SYS EMT"
ending=()
for number in $(seq 1 128); do
  name=$(kill -l "$number" 2>/dev/null) || continue
  [ -n "$name" ] || continue
  case " $keeps_running $uncatchable_or_fault " in
    *" $name "*) continue ;;
  esac
  ending+=("$name")
done
[ "${#ending[@]}" -ge 14 ] || fail "only ${#ending[@]} signals found: ${ending[*]}"

# A signal that ends the run, at each temporary file: death by the signal
# (128 + its number; a core dump changes no status a shell shows), the
# old files, no temporary file.
for signal in "${ending[@]}"; do
  case $signal in
    INT | TERM | HUP | QUIT | PIPE | RTMAX) points="1 2" ;;
    *) points=1 ;;
  esac
  for paused_at in $points; do
    start_paused "$paused_at"
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal at file $paused_at: exit $status"
    old_files_kept "SIG$signal at file $paused_at"
    no_temporary_files "SIG$signal at file $paused_at"
    [ ! -s "$work/paused.out" ] || fail "SIG$signal at file $paused_at: wrote to standard output"
  done
done

# A signal ignored from the start stays ignored: sent while the run is
# paused, it changes nothing, and the run goes on to its whole table, its
# chart and its summary.
for case in "HUP nohup" "TERM" "INT" "HUP"; do
  set -- $case
  signal=$1
  shift
  # The run itself, not a shell around it, must be the process signalled.
  [ $# -gt 0 ] || set -- bash -c "trap '' $signal; exec \"\$@\"" ignoring
  start_paused 1 "$@"
  kill -s "$signal" "$pid"
  sleep 0.1
  touch "$work/resume"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "SIG$signal ignored ($1): exit $status: $(cat "$work/paused.err")"
  cmp -s "$work/table" "$work/target.csv" || fail "SIG$signal ignored ($1): another table"
  grep -q "<svg" "$work/target.svg" || fail "SIG$signal ignored ($1): no chart"
  grep -q "^wma-run: bars 5550, " "$work/paused.err" || fail "SIG$signal ignored ($1): no summary"
  no_temporary_files "SIG$signal ignored ($1)"
done
# Between the two renames an interrupt waits for the second: the run
# leaves both new files, never the new table beside the old chart.
for signal in INT TERM PIPE RTMIN; do
  rm -f "$work/resume"
  : >"$work/paused.err"
  printf 'old table\n' >"$work/target.csv"
  printf 'old chart\n' >"$work/target.svg"
  WMA_TEST_PAUSE_BETWEEN_RENAMES=1 WMA_TEST_RESUME_WHEN="$work/resume" \
    "$seams" "$sample" -o "$work/target.csv" --chart "$work/target.svg" </dev/null 2>"$work/paused.err" &
  pid=$!
  for _ in $(seq 600); do
    grep -q "paused between" "$work/paused.err" && break
    sleep 0.05
  done
  kill -s "$signal" "$pid"
  sleep 0.2
  touch "$work/resume"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal between the renames: exit $status"
  cmp -s "$work/table" "$work/target.csv" || fail "SIG$signal between the renames: not the new table"
  grep -q "<svg" "$work/target.svg" || fail "SIG$signal between the renames: the new table beside the old chart"
  ! grep -q "^wma-run: bars" "$work/paused.err" || fail "SIG$signal between the renames: a summary"
  no_temporary_files "SIG$signal between the renames"
done
set +m

# A reader that stops early: the run dies of SIGPIPE (141), quietly, and
# leaves no temporary chart, whatever the shell that started the test
# did with SIGPIPE.
{
  echo Close
  seq 1 300000
} >"$work/big.csv"
rm -f "$work/c.svg"
env --default-signal=PIPE "$seams" "$work/big.csv" --chart "$work/c.svg" 2>"$work/pipe.err" | head -1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || fail "a reader that stops early: exit $status: $(cat "$work/pipe.err")"
[ ! -s "$work/pipe.err" ] || fail "a reader that stops early: a message: $(cat "$work/pipe.err")"
[ ! -e "$work/c.svg" ] || fail "a reader that stops early: the chart was put in place"
no_temporary_files "a reader that stops early"

finish "wma-run signals"
