#!/usr/bin/env bash
# The sample charts' check fails on a difference and names the command that
# regenerates them: a copy of the source tree's docs with one byte added
# to each chart in turn, and one with a chart missing.
# Usage: sample_check_test.sh SCRIPT WMA_RUN SOURCE_DIR
set -euo pipefail
script=$1 wma_run=$2 source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for chart in sample-wma.svg sample-wma-last-250.svg missing; do
  tree=$work/$chart
  mkdir -p "$tree/data" "$tree/docs"
  cp "$source_dir/data/daily-ohlcv.csv" "$tree/data/"
  cp "$source_dir/docs/sample-wma.svg" "$source_dir/docs/sample-wma-last-250.svg" "$tree/docs/"
  if [ "$chart" = missing ]; then
    rm "$tree/docs/sample-wma.svg"
  else
    printf ' ' >>"$tree/docs/$chart"
  fi
  set +e
  message=$(bash "$script" --check "$wma_run" "$tree" 2>&1)
  status=$?
  set -e
  [ "$status" = 1 ] || fail "$chart: the check exits $status, not 1"
  name=$([ "$chart" = missing ] && echo sample-wma.svg || echo "$chart")
  grep -q "docs/$name is not the chart wma-run makes now" <<<"$message" || fail "$chart: no word of docs/$name: $message"
  grep -q "target regenerate-docs" <<<"$message" || fail "$chart: no command that regenerates them: $message"
done
# The untouched copy passes, so what fails above is the change alone.
tree=$work/untouched
mkdir -p "$tree/data" "$tree/docs"
cp "$source_dir/data/daily-ohlcv.csv" "$tree/data/"
cp "$source_dir/docs/sample-wma.svg" "$source_dir/docs/sample-wma-last-250.svg" "$tree/docs/"
bash "$script" --check "$wma_run" "$tree" || fail "the untouched copy does not pass"
[ "$failures" = 0 ] && echo "the sample check finds each change"
exit $((failures > 0))
