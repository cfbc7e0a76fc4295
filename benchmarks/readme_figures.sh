#!/usr/bin/env bash
# Writes the instruction figures of the x86-64 and the 32-bit Linux builds
# into the README, between its figures markers, from one run of
# instructions.sh. Run after building both (cmake --workflow --preset default,
# cmake --workflow --preset linux-i686).
# Usage: benchmarks/readme_figures.sh [BARS]   (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
benchmarks/instructions.sh --markdown --bars "${1:-100000}" build/default/bin build/linux-i686/bin >"$figures"
awk -v figures="$figures" '
  /<!-- figures: begin -->/ { print; while ((getline line < figures) > 0) print line; skipping = 1; next }
  /<!-- figures: end -->/ { skipping = 0 }
  !skipping' README.md >README.md.new
mv README.md.new README.md
