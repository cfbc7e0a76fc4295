# Stages of a CI run, each named, timed and reported, and the summary that
# ends the run. Sourced by .ci/run; bash 5 (EPOCHREALTIME).
#
# A run defines plan(), a function that calls, in order:
#   stage NAME [--after A,B] COMMAND...   runs COMMAND as stage NAME; with
#                                          --after, skips it when stage A or B
#                                          failed or was skipped in this run
#                                          for a reason of its own
#   skip NAME REASON                       records stage NAME as skipped
# and then calls run_stages, which checks WMA_CI_STAGES, runs plan() and
# prints the summary. It returns 0 when no stage failed, 1 when one did, and
# 2, running nothing, when WMA_CI_STAGES is not a list of plan()'s stages.
#
# WMA_CI_STAGES   comma-separated stage names to run, each trimmed of blanks
#                 (unset or empty: every stage); the others are skipped, and
#                 the summary says so. A name plan() lacks, or an empty one
#                 (",", " ", "a,,b"), runs nothing. Names are taken as
#                 written: "*" is no pattern but a name no stage has.
# WMA_CI_DRY_RUN  when 1, each chosen stage prints its command and passes
#                 without running it.

ci_mode=collect     # collect: plan() only names its stages; run: it runs them
ci_names=()         # every stage plan() names, in order
ci_rows=()          # the summary's lines, in order
declare -A ci_result  # NAME -> passed | failed | skipped (| dry)
ci_failed=0
declare -A ci_wanted  # NAME -> 1 for each name WMA_CI_STAGES gives
ci_not_found=""       # a file where commands not found in a stage are noted

# Bash runs this, in the child that would have run it, for a command it
# cannot find; a stage's row then says which, since "exit 127" alone does not.
command_not_found_handle() {
  [ -n "$ci_not_found" ] && printf '%s\n' "$1" >>"$ci_not_found"
  printf 'bash: %s: command not found\n' "$1" >&2
  return 127
}

# Seconds, rounded to tenths, as "4.2s" under a minute and "1m23s" from one.
ci_duration() {
  awk -v s="$1" 'BEGIN { t = int(s * 10 + 0.5) / 10
    if (t < 60) printf "%.1fs", t; else printf "%dm%02ds", int(t / 60), int(t) % 60 }'
}

ci_now() { printf '%s' "${EPOCHREALTIME/,/.}"; }

ci_elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

ci_chosen() {
  [ -z "${WMA_CI_STAGES:-}" ] && return 0
  [ -n "${ci_wanted[$1]:-}" ]
}

# Reads WMA_CI_STAGES into ci_wanted, every name trimmed of blanks and line ends;
# says what is wrong and returns 2 for a name that is empty or that no stage
# of ci_names has. read splits it, so that no name is taken for a pattern.
ci_read_wanted() {
  local names name stage_name
  ci_wanted=()
  [ -z "${WMA_CI_STAGES:-}" ] && return 0
  IFS=, read -r -d '' -a names < <(printf '%s,' "$WMA_CI_STAGES")
  for name in "${names[@]}"; do
    name=${name#"${name%%[![:space:]]*}"}
    name=${name%"${name##*[![:space:]]}"}
    if [ -z "$name" ]; then
      echo "WMA_CI_STAGES='$WMA_CI_STAGES' holds an empty stage name; give names of stages, separated by commas:" \
        "${ci_names[*]}" >&2
      return 2
    fi
    for stage_name in "${ci_names[@]}"; do
      [ "$stage_name" = "$name" ] && ci_wanted[$name]=1
    done
    if [ -z "${ci_wanted[$name]:-}" ]; then
      echo "WMA_CI_STAGES names no stage '$name'; the stages are: ${ci_names[*]}" >&2
      return 2
    fi
  done
}

ci_row() { ci_rows+=("$(printf '  %-8s %-22s %s' "$1" "$2" "$3")"); }

skip() {
  local name=$1 reason=$2
  if [ "$ci_mode" = collect ]; then
    ci_names+=("$name")
    return 0
  fi
  ci_chosen "$name" || reason="not in WMA_CI_STAGES"
  ci_result[$name]=skipped
  ci_row skipped "$name" "$reason"
  echo "==> $name: skipped: $reason"
}

stage() {
  local name=$1 after="" prerequisite
  shift
  if [ "${1:-}" = --after ]; then
    after=$2
    shift 2
  fi
  if [ "$ci_mode" = collect ]; then
    ci_names+=("$name")
    return 0
  fi
  if ! ci_chosen "$name"; then
    ci_result[$name]=skipped
    ci_row skipped "$name" "not in WMA_CI_STAGES"
    return 0
  fi
  # A prerequisite that was not chosen may have been built before; one that
  # failed, or was skipped for a reason of its own, leaves nothing to use.
  for prerequisite in ${after//,/ }; do
    if [ "${ci_result[$prerequisite]:-}" = failed ] ||
      { [ "${ci_result[$prerequisite]:-}" = skipped ] && ci_chosen "$prerequisite"; }; then
      skip "$name" "needs $prerequisite, which ${ci_result[$prerequisite]}"
      return 0
    fi
  done
  echo "==> $name: $*"
  if [ "${WMA_CI_DRY_RUN:-0}" = 1 ]; then
    ci_result[$name]=dry
    ci_row dry "$name" "$*"
    return 0
  fi
  local start status seconds missing=""
  ci_not_found=$(mktemp)
  start=$(ci_now)
  "$@"
  status=$?
  seconds=$(ci_elapsed "$start" "$(ci_now)")
  [ $status -eq 127 ] && missing=$(head -n 1 "$ci_not_found")
  rm -f "$ci_not_found"
  ci_not_found=""
  if [ $status -eq 0 ]; then
    ci_result[$name]=passed
    ci_row passed "$name" "$(ci_duration "$seconds")"
  else
    ci_result[$name]=failed
    ci_failed=$((ci_failed + 1))
    ci_row failed "$name" "$(ci_duration "$seconds"), exit $status${missing:+, command not found: $missing}"
  fi
  echo "<== $name: ${ci_result[$name]} in $(ci_duration "$seconds")"
}

run_stages() {
  local name start
  ci_mode=collect
  ci_names=()
  plan
  ci_read_wanted || return 2
  ci_mode=run
  start=$(ci_now)
  plan
  local passed=0 skipped=0 dry=0
  for name in "${ci_names[@]}"; do
    case ${ci_result[$name]} in
      passed) passed=$((passed + 1)) ;;
      skipped) skipped=$((skipped + 1)) ;;
      dry) dry=$((dry + 1)) ;;
    esac
  done
  echo
  echo "CI summary:"
  printf '%s\n' "${ci_rows[@]}"
  local totals="$passed passed, $ci_failed failed, $skipped skipped"
  [ $dry -eq 0 ] || totals+=", $dry not run (WMA_CI_DRY_RUN)"
  echo "$totals, in $(ci_duration "$(ci_elapsed "$start" "$(ci_now)")")"
  [ $ci_failed -eq 0 ]
}
