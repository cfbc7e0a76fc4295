#!/usr/bin/env bash
# The Windows wma-run.exe with WMA.dll, under Wine, prints the same table,
# byte for byte, as the native wma-run with WMA.so, batch and live, as CSV
# and as JSON lines. Exits 77 (skipped, for CTest) when there is no native
# wma-run to compare with.
# Usage: compare_native.sh WINE_RUN WMA_RUN_EXE NATIVE_WMA_RUN SAMPLE
set -u
wine_run=$1 windows=$2 native=$3 sample=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -x "$native" ] || { echo "skipped: no native wma-run at $native (build the default preset first)"; exit 77; }
failures=0
# Each format with the lines it holds: a header and 5550 rows, or the rows.
for format_lines in csv:5551 jsonl:5550; do
  format=${format_lines%:*} lines=${format_lines#*:}
  for length in 9 14 2.5 0 -0.5; do
    for mode in "" --live; do
      how="--format $format --length $length $mode"
      "$native" $how "$sample" >"$work/native" 2>/dev/null || { echo "FAIL: native $how"; failures=$((failures + 1)); }
      "$wine_run" "$windows" $how "$sample" >"$work/windows" 2>"$work/err" ||
        { echo "FAIL: windows $how: $(cat "$work/err")"; failures=$((failures + 1)); }
      if ! cmp -s "$work/native" "$work/windows"; then
        echo "FAIL: tables differ for $how:"
        cmp "$work/native" "$work/windows" | head -3
        failures=$((failures + 1))
      fi
      [ "$(wc -l <"$work/windows")" -eq "$lines" ] ||
        { echo "FAIL: windows table of $how has $(wc -l <"$work/windows") lines"; failures=$((failures + 1)); }
    done
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "Windows and native tables are identical for every format, length and mode"
