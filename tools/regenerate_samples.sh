#!/usr/bin/env bash
# The sample charts the README shows, docs/sample-wma.svg and
# docs/sample-wma-last-250.svg, made with the README's commands (those of
# the run-sample target): the whole sample, and its last 250 bars.
#
# Usage: tools/regenerate_samples.sh [--check] [WMA_RUN [SOURCE_DIR]]
#   WMA_RUN     the runner (default: build/default/bin/wma-run)
#   SOURCE_DIR  the source tree whose docs/ holds the charts (default: the
#               one this script is in)
# Without --check, writes both charts into SOURCE_DIR/docs. With --check,
# makes them in a temporary folder and compares them byte for byte with
# the checked-in ones: exit 0 when both are the same, 1 naming each that
# differs and the command that regenerates them, 2 for bad usage.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
source_dir=${2:-$(cd "$(dirname "$0")/.." && pwd)}
wma_run=${1:-$source_dir/build/default/bin/wma-run}
sample=$source_dir/data/daily-ohlcv.csv
if [ ! -x "$wma_run" ] || [ ! -f "$sample" ]; then
  echo "regenerate_samples.sh: needs a built runner ($wma_run) and the sample ($sample)" >&2
  exit 2
fi

# The charts into folder, as the README's first command writes them.
make_charts() {
  "$wma_run" "$sample" -o /dev/null --chart "$1/sample-wma.svg" 2>/dev/null
  "$wma_run" "$sample" -o /dev/null --chart "$1/sample-wma-last-250.svg" --chart-last 250 2>/dev/null
}

if [ "$check" = 0 ]; then
  make_charts "$source_dir/docs"
  echo "wrote $source_dir/docs/sample-wma.svg and $source_dir/docs/sample-wma-last-250.svg"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_charts "$work"
status=0
for chart in sample-wma.svg sample-wma-last-250.svg; do
  if ! difference=$(cmp "$source_dir/docs/$chart" "$work/$chart" 2>&1); then
    echo "docs/$chart is not the chart wma-run makes now ($difference)" >&2
    status=1
  fi
done
if [ "$status" != 0 ]; then
  echo "regenerate both with: cmake --build build/default --target regenerate-docs" \
       "(or tools/regenerate_samples.sh WMA_RUN), and commit them" >&2
fi
exit "$status"
