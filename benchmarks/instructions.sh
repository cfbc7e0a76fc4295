#!/usr/bin/env bash
# Instructions inside Execute per bar, against the floor's, counted by
# callgrind: repeatable whatever else the machine is doing.
# Usage: benchmarks/instructions.sh [BIN_DIR [BARS]]   (defaults: build/default/bin, 100000)
# With --check, exits non-zero when a ratio misses its target
# (4.0 at Length 9, 1.6 at Length 50).
set -euo pipefail
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
bin=${1:-build/default/bin}
bars=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count FUNCTION WHAT LENGTH [BARS]: instructions collected while FUNCTION runs.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$2-$3.out" --toggle-collect="$1" \
    "$bin/wma_instruction_count" "$2" "$3" "${4:-$bars}" >/dev/null 2>"$work/log"
  grep -o 'Collected : [0-9]*' "$work/log" | grep -o '[0-9]*$'
}

# live_call HISTORY: instructions inside Execute per live call (one bar added,
# Execute called) on a history of HISTORY bars, in the steady state: 1,000
# live calls after the first, which grows the lists past the room reserved
# for the history once (amortised over as many calls as the history has bars).
live_call() {
  local all base
  all=$(count Execute live 9 "$1")
  base=$(count Execute live-base 9 "$1")
  echo $(((all - base) / 1000))
}

status=0
printf '%-8s %14s %16s %8s %8s\n' Length "floor/bar" "Execute/bar" ratio target
for length in 9 50; do
  floor=$(count 'FloorWeightedAverages*' floor "$length")
  execute=$(count Execute execute "$length")
  target=$([ "$length" = 9 ] && echo 4.0 || echo 1.6)
  ratio=$(awk -v e="$execute" -v f="$floor" 'BEGIN { printf "%.2f", e / f }')
  awk -v l="$length" -v e="$execute" -v f="$floor" -v b="$bars" -v r="$ratio" -v t="$target" \
    'BEGIN { printf "%-8s %14.1f %16.1f %8s %8s\n", l, f / b, e / b, r, t }'
  awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r > t) }' && status=1
done

# Live calls: flat in the history's length.
live_small=$(live_call 2000)
live_large=$(live_call 100000)
awk -v s="$live_small" -v l="$live_large" 'BEGIN {
  printf "\nLive call (one bar added, then Execute), Length 9, inside Execute: %d instructions on 2,000 bars, %d on 100,000 (%+.1f%%)\n",
    s, l, (l - s) * 100 / s }'
awk -v s="$live_small" -v l="$live_large" 'BEGIN { exit !((l - s) / s > 0.10 || (s - l) / s > 0.10) }' && status=1

echo
echo "Where Execute's instructions go, per bar (Length 9, self cost):"
# awk stops printing itself after 25 rows: a head in the pipe would end it
# with SIGPIPE, which pipefail turns into a failure.
callgrind_annotate --inclusive=no "$work/execute-9.out" 2>/dev/null |
  awk -v b="$bars" '/^ *[0-9,]+ .*[:(]/ && shown < 25 { n = $1; gsub(",", "", n); if (n / b >= 0.5) {
      $1 = ""; sub(/ \([^)]*\)$/, ""); printf "%8.1f %s\n", n / b, $0; shown++ } }'

if [ "$check" = 1 ] && [ "$status" != 0 ]; then
  echo "a ratio misses its target"
  exit 1
fi
