#!/usr/bin/env bash
# Instructions inside Execute a bar, counted by callgrind, which gives the
# same count on every run of the same build whatever else the machine does.
#
# Usage: benchmarks/instructions.sh [--check] [--markdown] [--bars N] BIN_DIR...
#   BIN_DIR    the bin folder of a build (build/default/bin, build/linux-i686/bin)
#   --bars N   bars of the history (default 100000)
#   --check    exit non-zero when a build misses a target, or a live call is
#              not flat in the history's length
#   --markdown print the figures as Markdown tables (for docs/performance.md)
#
# For each build: the floor (the arithmetic over a plain array), Execute's
# total, the stand-in host's share (the calls the plug-in makes into
# SysFuncs, with all that runs inside them) and the plug-in's own: the
# total less the host's share, its calls into the C++ runtime (casts,
# string compare, allocation) included. The ratio is the plug-in's own to
# the floor of the same build; the targets depend on the build's word size.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
check=0 markdown=0 bars=100000 bins=()
while [ $# -gt 0 ]; do
  case $1 in
    --check) check=1 ;;
    --markdown) markdown=1 ;;
    --bars) bars=$2; shift ;;
    *) bins+=("$1") ;;
  esac
  shift
done
[ ${#bins[@]} -gt 0 ] || bins=(build/default/bin)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count BIN OUT FUNCTION WHAT LENGTH BARS: runs wma_instruction_count under
# callgrind, counting while FUNCTION runs, and splits the count into OUT
# (see callgrind_shares.awk).
count() {
  valgrind --tool=callgrind --dump-instr=yes --callgrind-out-file="$work/callgrind.out" --toggle-collect="$3" \
    "$1/wma_instruction_count" "$4" "$5" "$6" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
  awk -f "$here/callgrind_shares.awk" "$work/callgrind.out" >"$2"
}
figure() { awk -v what="$2" '$1 == what { print $2 }' "$1"; }

# where SHARES PLUGIN: the plug-in's own instructions by where they run, one
# "WHERE<TAB>COUNT" a line: each address by the innermost of the project's
# source files it was inlined from (the C++ library's code counted in the
# file that uses it), each runtime library function by name.
where() {
  awk '$1 == "at" { print "0x" $2 }' "$1" | addr2line -a -i -e "$2" |
    awk -v root="$root/" '
      /^0x/ { address = $1; sub(/^0x0*/, "", address); found[address] = ""; next }
      found[address] == "" && index($0, root) == 1 { sub(/:.*/, ""); found[address] = substr($0, length(root) + 1) }
      END { for (address in found) print address "\t" (found[address] == "" ? "other code" : found[address]) }' \
      >"$work/files"
  awk -F'\t' '
    FNR == NR { file[$1] = $2; next }
    $1 ~ /^at / { sum[file[substr($1, 4)]] += $2 }
    $1 ~ /^call / {
      name = substr($1, 6)
      sub(/\(.*/, "", name)
      if (name ~ /^__mem(cmp|cpy|move|set)_/) { sub(/^__/, "", name); sub(/_.*/, "", name) }
      sum["runtime: " name] += $2
    }
    END { for (key in sum) print key "\t" sum[key] }' "$work/files" "$1"
}

status=0
rows=() lives=() ticks=() builds=()
for bin in "${bins[@]}"; do
  # The ELF class byte: 1 for 32-bit objects, 2 for 64-bit.
  case $(od -An -tx1 -j4 -N1 "$bin/WMA.so" | tr -d ' ') in
    01) build=i686 targets=(3.4 1.5) ;;
    *) build=x86-64 targets=(2.7 1.15) ;;
  esac
  builds+=("$build")
  for index in 0 1; do
    length=$((index == 0 ? 9 : 50))
    count "$bin" "$work/floor" 'FloorWeightedAverages*' floor "$length" "$bars"
    count "$bin" "$work/$build-$length" Execute execute "$length" "$bars"
    row=$(awk -v f="$(figure "$work/floor" total)" -v t="$(figure "$work/$build-$length" total)" \
      -v h="$(figure "$work/$build-$length" host)" -v b="$bars" -v target="${targets[$index]}" \
      -v build="$build" -v l="$length" 'BEGIN {
        ratio = (t - h) / f
        printf "%s %s %.0f %.0f %.0f %.0f %.2f %s %s\n", build, l, f / b, t / b, h / b, (t - h) / b, ratio, target,
          (ratio <= target ? "met" : "MISSED") }')
    rows+=("$row")
    [ "${row##* }" = met ] || status=1
  done
  where "$work/$build-9" "$bin/WMA.so" | awk -F'\t' -v b="$bars" -v build="$build" \
    '{ printf "%s\t%s\t%.1f\n", build, $1, $2 / b }' >>"$work/where"

  # Live calls (one bar added, then Execute, Length 9) on histories of 2,000
  # and 100,000 bars, in the steady state: 1,000 live calls after the first,
  # which grows the lists past the room reserved for the history once.
  # Ticks on the same histories: the forming last bar updated in place (a
  # new close), then Execute, which runs that one bar again.
  live=("$build") tick=("$build")
  for history in 2000 100000; do
    count "$bin" "$work/live" Execute live 9 "$history"
    count "$bin" "$work/live-base" Execute live-base 9 "$history"
    count "$bin" "$work/tick" Execute tick 9 "$history"
    live+=($((($(figure "$work/live" total) - $(figure "$work/live-base" total)) / 1000)))
    tick+=($((($(figure "$work/tick" total) - $(figure "$work/live-base" total)) / 1000)))
  done
  lives+=("${live[*]}")
  ticks+=("${tick[*]}")
  for flat in "${live[*]}" "${tick[*]}"; do
    read -r _ small large <<<"$flat"
    awk -v s="$small" -v l="$large" 'BEGIN { exit !(s <= 0 || (l - s) / s > 0.10 || (s - l) / s > 0.10) }' &&
      status=1
  done
done

# The breakdown as a table: one row for each place, largest first, one
# column for each build; the places under half an instruction a bar in
# every build summed in a last row.
breakdown() {
  awk -F'\t' -v builds="${builds[*]}" -v format="$1" '
    { value[$2, $1] = $3; places[$2] = 1; if ($3 >= 0.5) shown[$2] = 1 }
    END {
      n = split(builds, build, " ")
      for (place in places) {
        key = shown[place] ? place : "everything else"
        for (i = 1; i <= n; i++) sum[key, build[i]] += value[place, build[i]]
        keys[key] = 1
      }
      for (key in keys) {
        if (key == "everything else" && sum[key, build[1]] + sum[key, build[n]] < 0.05) continue
        line = key
        for (i = 1; i <= n; i++) line = line sprintf(format == "md" ? " | %.0f" : "\t%.1f", sum[key, build[i]])
        printf "%.1f\t%s\n", key == "everything else" ? -1 : sum[key, build[1]], line
      }
    }' "$work/where" | sort -t$'\t' -k1,1nr | cut -f2-
}

if [ "$markdown" = 1 ]; then
  echo "| build | Length | floor | Execute | host's share | plug-in's own | own ÷ floor | target |"
  echo "|---|---|---|---|---|---|---|---|"
  for row in "${rows[@]}"; do
    read -r build length floor total host own ratio target _ <<<"$row"
    echo "| $build | $length | $floor | $total | $host | $own | **$ratio** | $target |"
  done
  echo
  # A list item for each "build small large" of the figures that follow WHAT.
  items() {
    local what=$1 figure build small large
    shift
    for figure in "$@"; do
      read -r build small large <<<"$figure"
      echo "- $what on $build: $small instructions inside Execute on a history of 2,000 bars, $large on 100,000."
    done
  }
  items "Live call (one bar added, then Execute)" "${lives[@]}"
  items "Tick (the forming last bar updated in place, then Execute)" "${ticks[@]}"
  echo
  echo "Where the plug-in's own instructions go, a bar at Length 9:"
  echo
  printf '| where |'
  printf ' %s |' "${builds[@]}"
  echo
  echo "|---|$(printf -- '---|%.0s' "${builds[@]}")"
  breakdown md | sed 's/^/| /; s/$/ |/'
  exit 0
fi

echo "Instructions inside Execute a bar, $bars bars (callgrind):"
printf '%-7s %6s %7s %8s %6s %8s %7s %7s\n' build Length floor Execute host own ratio target
for row in "${rows[@]}"; do
  read -r build length floor total host own ratio target verdict <<<"$row"
  printf '%-7s %6s %7s %8s %6s %8s %7s %7s %s\n' "$build" "$length" "$floor" "$total" "$host" "$own" "$ratio" "$target" "$verdict"
done
echo
# flat WHAT FIGURES...: each "build small large" of FIGURES as a line, with
# how much the larger history adds.
flat() {
  local what=$1 figure build small large
  shift
  for figure in "$@"; do
    read -r build small large <<<"$figure"
    awk -v what="$what" -v b="$build" -v s="$small" -v l="$large" 'BEGIN {
      printf "%s on %s: %d instructions on 2,000 bars, %d on 100,000 (%+.1f%%)\n", what, b, s, l, (l - s) * 100 / s }'
  done
}
flat "Live call (one bar added, then Execute, Length 9)" "${lives[@]}"
flat "Tick (the forming bar updated in place, then Execute, Length 9)" "${ticks[@]}"
echo
echo "Where the plug-in's own instructions go, a bar at Length 9 (${builds[*]}):"
breakdown text

if [ "$check" = 1 ] && [ "$status" != 0 ]; then
  echo "a build misses its target, or a live call or a tick is not flat in the history's length"
  exit 1
fi
