#!/usr/bin/env bash
# The stages of a CI run (.ci/stages.sh): which run, which are skipped and
# why, the summary and the exit status; then .ci/run's own plan, dry, whose
# workflows must be presets that exist.
# Usage: stages_test.sh SOURCE_DIR CMAKE
set -uo pipefail
source_dir=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs plan_NAME (below) through run_stages in a shell of its own, with the
# environment given; leaves its output in $work/out and status in $status.
run_plan() {
  local plan=$1
  shift
  rm -f "$work"/ran.*
  env "$@" bash -c 'source "$1/.ci/stages.sh"; source "$2"; plan() { '"$plan"'; }; cd "$3"; run_stages' \
    run_plan "$source_dir" "$work/plans.sh" "$work" >"$work/out" 2>&1
  status=$?
}
ran() { [ -f "$work/ran.$1" ]; }
# The summary's line for stage NAME, its state and its note, as "STATE NAME NOTE".
row() { awk -v name="$1" '/^CI summary:/ { on = 1; next } on && /^  / && $2 == name { $1 = $1; print; exit }' "$work/out"; }
totals() { tail -n 1 "$work/out" | sed 's/, in .*//'; }

cat >"$work/plans.sh" <<'EOF'
mark() { touch "ran.$1"; }
fails() { touch "ran.$1"; return "$2"; }
plan_mixed() {
  stage first mark first
  stage broken fails broken 3
  stage later mark later
  stage after-broken --after broken mark after-broken
  stage after-later --after first,later mark after-later
}
plan_skips() {
  stage first mark first
  skip unavailable "no toolchain here"
  stage after-unavailable --after unavailable mark after-unavailable
}
plan_all_pass() {
  stage first mark first
  stage second --after first mark second
}
plan_missing() {
  stage absent no-such-command-here --flag
  stage inside missing_inside
  stage other-127 exits 127
}
missing_inside() { true; no-such-inner-command; }
exits() { return "$1"; }
EOF

# A failing stage: the later ones still run, the summary lists every stage
# in order, the run fails; what needs the failed stage is skipped, saying so.
run_plan plan_mixed
[ $status -eq 1 ] || fail "a failing stage: run_stages returned $status, not 1"
ran later || fail "a failing stage stopped the stages after it"
ran after-broken && fail "a stage after a failed prerequisite ran"
ran after-later || fail "a stage whose prerequisites passed did not run"
[[ $(row broken) == "failed broken "*", exit 3" ]] || fail "the failed stage's row: '$(row broken)'"
[[ $(row first) =~ ^passed\ first\ [0-9]+\.[0-9]s$ ]] || fail "a passed stage's row: '$(row first)'"
[ "$(row after-broken)" = "skipped after-broken needs broken, which failed" ] ||
  fail "a stage after a failed one: '$(row after-broken)'"
order=$(awk '/^CI summary:/ { on = 1; next } on && /^  / { printf "%s ", $2 }' "$work/out")
[ "$order" = "first broken later after-broken after-later " ] || fail "the summary's order: $order"
[ "$(totals)" = "3 passed, 1 failed, 1 skipped" ] || fail "the totals of a failing run: $(totals)"
grep -q '^==> broken: fails broken 3$' "$work/out" || fail "a stage's start does not name its command"
grep -q '^<== broken: failed in ' "$work/out" || fail "a stage's end does not give its result and time"

# A stage skipped for a reason of its own gives that reason, and what needs it
# is skipped too; chosen away, a prerequisite may be there from before.
run_plan plan_skips
[ $status -eq 0 ] || fail "skipped stages alone: run_stages returned $status"
[ "$(row unavailable)" = "skipped unavailable no toolchain here" ] || fail "a skip's reason: '$(row unavailable)'"
[ "$(row after-unavailable)" = "skipped after-unavailable needs unavailable, which skipped" ] ||
  fail "a stage after a skipped one: '$(row after-unavailable)'"
run_plan plan_skips WMA_CI_STAGES=after-unavailable
ran after-unavailable || fail "a stage whose prerequisite was not chosen did not run"
[ "$(row unavailable)" = "skipped unavailable not in WMA_CI_STAGES" ] ||
  fail "an unchosen skip's row: '$(row unavailable)'"

# WMA_CI_STAGES picks stages; a name no stage has runs nothing and says which
# names there are.
run_plan plan_all_pass WMA_CI_STAGES=second
[ $status -eq 0 ] || fail "a chosen stage: run_stages returned $status"
ran first && fail "a stage not in WMA_CI_STAGES ran"
ran second || fail "the chosen stage did not run"
[ "$(row first)" = "skipped first not in WMA_CI_STAGES" ] || fail "an unchosen stage's row: '$(row first)'"
[ "$(totals)" = "1 passed, 0 failed, 1 skipped" ] || fail "the totals of a chosen stage: $(totals)"
run_plan plan_all_pass WMA_CI_STAGES=first,secnd
[ $status -eq 2 ] || fail "an unknown stage name: run_stages returned $status, not 2"
ran first && fail "an unknown stage name still ran a stage"
grep -q "WMA_CI_STAGES names no stage 'secnd'; the stages are: first second" "$work/out" ||
  fail "an unknown stage name: $(cat "$work/out")"

# WMA_CI_STAGES as the names of stages, each trimmed of blanks, at least one;
# anything else runs nothing (status 2) and says what is wrong. The run's
# folder holds files, which a name taken for a pattern would match.
# VALUE|STATUS|STAGES THAT RUN|WHAT THE MESSAGE HOLDS (for status 2)
while IFS='|' read -r value expected runs message; do
  run_plan plan_all_pass "WMA_CI_STAGES=$value"
  [ "$status" = "$expected" ] || fail "WMA_CI_STAGES='$value': run_stages returned $status, not $expected"
  for name in first second; do
    if [[ " $runs " == *" $name "* ]]; then
      ran "$name" || fail "WMA_CI_STAGES='$value': $name did not run"
    else
      ran "$name" && fail "WMA_CI_STAGES='$value': $name ran"
    fi
  done
  [ -z "$message" ] || grep -qF -- "$message" "$work/out" ||
    fail "WMA_CI_STAGES='$value': no \"$message\" in: $(cat "$work/out")"
done <<'CASES'
first, second|0|first second|
 second |0|second|
	first	,second  |0|first second|
second,second|0|second|
,|2||WMA_CI_STAGES=',' holds an empty stage name
 |2||WMA_CI_STAGES=' ' holds an empty stage name
first,,second|2||WMA_CI_STAGES='first,,second' holds an empty stage name
first,|2||WMA_CI_STAGES='first,' holds an empty stage name
first second|2||WMA_CI_STAGES names no stage 'first second'
*|2||WMA_CI_STAGES names no stage '*'
plans.*|2||WMA_CI_STAGES names no stage 'plans.*'
first,?econd|2||WMA_CI_STAGES names no stage '?econd'
CASES
run_plan plan_all_pass "WMA_CI_STAGES=first
second"
[ $status -eq 2 ] || fail "a name with a line end inside: run_stages returned $status, not 2"

# A command that is not there: the row names it, whether the stage runs it
# or a function of the stage does; another exit 127 is only that.
run_plan plan_missing
[[ $(row absent) == "failed absent "*", exit 127, command not found: no-such-command-here" ]] ||
  fail "a missing command's row: '$(row absent)'"
[[ $(row inside) == "failed inside "*", exit 127, command not found: no-such-inner-command" ]] ||
  fail "a command missing inside a stage's function: '$(row inside)'"
[[ $(row other-127) =~ ^failed\ other-127\ [0-9.]+s,\ exit\ 127$ ]] || fail "an exit 127 of its own: '$(row other-127)'"

# A dry run runs nothing and lists each command.
run_plan plan_all_pass WMA_CI_DRY_RUN=1
ran first && fail "a dry run ran a stage"
[ "$(row second)" = "dry second mark second" ] || fail "a dry run's row: '$(row second)'"
[ "$(totals)" = "0 passed, 0 failed, 0 skipped, 2 not run (WMA_CI_DRY_RUN)" ] || fail "a dry run's totals: $(totals)"

# Durations: tenths of a second under a minute, minutes and seconds from one,
# rounded before the unit is chosen.
while read -r seconds expected; do
  got=$(bash -c 'source "$1/.ci/stages.sh"; ci_duration "$2"' duration "$source_dir" "$seconds")
  [ "$got" = "$expected" ] || fail "$seconds seconds shown as $got, not $expected"
done <<'EOF'
0 0.0s
0.04 0.0s
4.25 4.3s
59.94 59.9s
59.96 1m00s
60 1m00s
83.4 1m23s
119.96 2m00s
3725 62m05s
EOF

# .ci/run's own plan, dry: every stage is listed, and every workflow it runs
# is a preset.
(cd "$source_dir" && WMA_CI_DRY_RUN=1 .ci/run) >"$work/out" 2>&1 || fail "the dry run of .ci/run failed: $(cat "$work/out")"
workflows=$(cd "$source_dir" && "$cmake" --workflow --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
listed=$(grep -o 'cmake --workflow --preset [^ ]*' "$work/out" | awk '{ print $4 }' | sort -u)
[ -n "$listed" ] || fail "the dry run of .ci/run lists no workflow"
for name in $listed; do
  grep -qx "$name" <<<"$workflows" || fail ".ci/run runs the workflow $name, which is no preset"
done
for name in deps default linux-i686 windows windows-msvc-abi sanitize linux-i686-sanitize tsan coverage fuzz instructions; do
  [ -n "$(row "$name")" ] || fail ".ci/run's summary has no stage $name"
done

[ $failures -eq 0 ] || exit 1
echo "all CI stage cases passed"
