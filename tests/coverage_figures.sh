#!/usr/bin/env bash
# Writes the coverage figures of plugin/, runtime/ and formulas/ into
# docs/hardening.md, between its "coverage" markers, from the report of the
# coverage build. Needs gcovr (.ci/install-deps --ci) and the coverage build
# with its tests run (cmake --workflow --preset coverage).
# Usage: tests/coverage_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gcovr >/dev/null || { echo "coverage_figures.sh needs gcovr, which is not installed (.ci/install-deps --ci installs it)" >&2; exit 2; }
[ -f build/coverage/CMakeCache.txt ] || { echo "no coverage build: run cmake --workflow --preset coverage" >&2; exit 2; }
report=$(cmake --build --preset coverage-report)
# gcovr's summary: "lines: 100.0% (161 out of 161)", and so on.
figures=$(awk '/^(lines|functions|branches): / {
  sub(/:$/, "", $1); gsub(/[()]/, "", $3); gsub(/[()]/, "", $6)
  printf "- %s: %s (%s of %s)\n", $1, $2, $3, $6 }' <<<"$report")
[ -n "$figures" ] || { echo "the coverage report holds no summary:" >&2; echo "$report" >&2; exit 1; }
benchmarks/between_markers.py docs/hardening.md coverage <<<"$figures"
