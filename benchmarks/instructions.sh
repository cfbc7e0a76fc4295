#!/usr/bin/env bash
# Instructions inside Execute a bar, counted by callgrind, which gives the
# same count on every run of the same build whatever else the machine does.
#
# Usage: benchmarks/instructions.sh [--check] [--markdown] [--bars N] BIN_DIR...
#   BIN_DIR    the bin folder of a build (build/default/bin, build/linux-i686/bin)
#   --bars N   bars of the history (default 100000)
#   --check    exit non-zero when a build misses a target
#   --markdown print only the table of figures, as Markdown (for the README)
#
# For each build: the floor (the arithmetic over a plain array), Execute's
# total, the stand-in host's share (everything that runs inside the calls
# the plug-in makes into SysFuncs) and the plug-in's own: the total less the
# host's share, its calls into the C++ runtime (casts, string compare,
# allocation) included. The ratio is the plug-in's own to the floor of the
# same build; the targets depend on the build's word size.
set -euo pipefail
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

# collect BIN OUT FUNCTION WHAT LENGTH BARS: runs wma_instruction_count under
# callgrind, counting while FUNCTION runs, into OUT.
collect() {
  valgrind --tool=callgrind --callgrind-out-file="$2" --toggle-collect="$3" \
    "$1/wma_instruction_count" "$4" "$5" "$6" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
}

# shares OUT: "TOTAL HOST" of a callgrind file: all instructions counted, and
# the inclusive cost of the calls from the plug-in into SysFuncs.
shares() {
  awk '
    # Names are compressed: "(id) name" the first time, "(id)" after.
    function object(spec) {
      if (match(spec, /^\([0-9]+\)/)) {
        id = substr(spec, 2, RLENGTH - 2)
        if (length(spec) > RLENGTH) names[id] = substr(spec, RLENGTH + 2)
        return names[id]
      }
      return spec
    }
    /^ob=/ { caller = object(substr($0, 4)); next }
    /^cob=/ { callee = object(substr($0, 5)); next }
    /^calls=/ { call = 1; next }
    /^(\+|-|\*|[0-9])/ {
      if (call) {
        if (caller ~ /\/WMA\.so$/ && (callee == "" ? caller : callee) ~ /\/libSysFuncs\.so$/) host += $NF
        call = 0; callee = ""
      } else {
        total += $NF
      }
    }
    END { printf "%d %d\n", total, host }' "$1"
}

# live_call BIN: instructions inside Execute a live call (one bar added, then
# Execute), Length 9, on histories of 2,000 and 100,000 bars, in the steady
# state: 1,000 live calls after the first, which grows the lists past the
# room reserved for the history once.
live_call() {
  local history all base
  for history in 2000 100000; do
    collect "$1" "$work/live.out" Execute live 9 "$history"
    all=$(shares "$work/live.out" | cut -d' ' -f1)
    collect "$1" "$work/live-base.out" Execute live-base 9 "$history"
    base=$(shares "$work/live-base.out" | cut -d' ' -f1)
    printf '%d ' $(((all - base) / 1000))
  done
  echo
}

status=0
rows=() lives=()
for bin in "${bins[@]}"; do
  # The ELF class byte: 1 for 32-bit objects, 2 for 64-bit.
  case $(od -An -tx1 -j4 -N1 "$bin/WMA.so" | tr -d ' ') in
    01) build=i686 targets=(3.4 1.5) ;;
    *) build=x86-64 targets=(2.7 1.15) ;;
  esac
  for index in 0 1; do
    length=$((index == 0 ? 9 : 50))
    collect "$bin" "$work/floor.out" 'FloorWeightedAverages*' floor "$length" "$bars"
    floor=$(shares "$work/floor.out" | cut -d' ' -f1)
    collect "$bin" "$work/$build-$length.out" Execute execute "$length" "$bars"
    read -r total host < <(shares "$work/$build-$length.out")
    row=$(awk -v f="$floor" -v t="$total" -v h="$host" -v b="$bars" -v target="${targets[$index]}" \
      -v build="$build" -v l="$length" 'BEGIN {
        ratio = (t - h) / f
        printf "%s %s %.0f %.0f %.0f %.0f %.2f %s %s\n", build, l, f / b, t / b, h / b, (t - h) / b, ratio, target,
          (ratio <= target ? "met" : "MISSED") }')
    rows+=("$row")
    [ "${row##* }" = met ] || status=1
  done
  read -r live_small live_large < <(live_call "$bin")
  lives+=("$build $live_small $live_large")
  awk -v s="$live_small" -v l="$live_large" 'BEGIN { exit !((l - s) / s > 0.10 || (s - l) / s > 0.10) }' && status=1
done

if [ "$markdown" = 1 ]; then
  echo "| build | Length | floor | Execute | host's share | plug-in's own | own ÷ floor | target |"
  echo "|---|---|---|---|---|---|---|---|"
  for row in "${rows[@]}"; do
    read -r build length floor total host own ratio target _ <<<"$row"
    echo "| $build | $length | $floor | $total | $host | $own | **$ratio** | $target |"
  done
  echo
  for live in "${lives[@]}"; do
    read -r build small large <<<"$live"
    echo "Live call on $build (one bar added, then Execute, Length 9): $small instructions inside Execute on a history of 2,000 bars, $large on 100,000."
  done
  exit 0
fi

echo "Instructions inside Execute a bar, $bars bars (callgrind):"
printf '%-7s %6s %7s %8s %6s %8s %7s %7s\n' build Length floor Execute host own ratio target
for row in "${rows[@]}"; do
  read -r build length floor total host own ratio target verdict <<<"$row"
  printf '%-7s %6s %7s %8s %6s %8s %7s %7s %s\n' "$build" "$length" "$floor" "$total" "$host" "$own" "$ratio" "$target" "$verdict"
done
echo
for live in "${lives[@]}"; do
  read -r build small large <<<"$live"
  awk -v b="$build" -v s="$small" -v l="$large" 'BEGIN {
    printf "Live call on %s (one bar added, then Execute, Length 9): %d instructions on 2,000 bars, %d on 100,000 (%+.1f%%)\n",
      b, s, l, (l - s) * 100 / s }'
done

for out in "$work"/*-9.out; do
  echo
  echo "Where Execute's instructions go on $(basename "$out" -9.out), a bar at Length 9 (self cost; SysFuncs is the host):"
  # awk stops printing itself after 25 rows: a head in the pipe would end it
  # with SIGPIPE, which pipefail turns into a failure.
  callgrind_annotate --inclusive=no --auto=no "$out" 2>/dev/null |
    awk -v b="$bars" '/^ *[0-9,]+ .*[:(]/ && shown < 25 { n = $1; gsub(",", "", n); if (n / b >= 0.5) {
        $1 = ""; sub(/ \([^)]*\)$/, ""); printf "%8.1f %s\n", n / b, $0; shown++ } }'
done

if [ "$check" = 1 ] && [ "$status" != 0 ]; then
  echo "a build misses its target, or a live call is not flat in the history's length"
  exit 1
fi
