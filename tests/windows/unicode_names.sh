#!/usr/bin/env bash
# wma-run.exe under Wine with file names outside the ANSI code page: the
# input, -o and --chart named 価格.csv and the like, a plug-in in such a
# folder, messages naming such files (the system's reason as the end of
# one line), and -o NUL, a device written in
# place, for the chart too.
# Usage: unicode_names.sh WINE_RUN WMA_RUN_EXE SAMPLE
set -u
wine_run=$1 exe=$2 sample=$3
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$sample" "$work/価格.csv"
"$wine_run" "$exe" "$work/価格.csv" -o "$work/表.csv" --chart "$work/図.svg" 2>"$work/err" ||
  fail "names outside the code page: $(cat "$work/err")"
[ "$(wc -l <"$work/表.csv" 2>/dev/null)" = 5551 ] || fail "-o 表.csv: no table of 5551 lines"
grep -q '</svg>' "$work/図.svg" 2>/dev/null || fail "--chart 図.svg: no chart"

mkdir "$work/プラグイン"
cp "$(dirname "$exe")/WMA.dll" "$work/プラグイン/WMA.dll"
"$wine_run" "$exe" --plugin "$work/プラグイン/WMA.dll" "$work/価格.csv" >"$work/plugin.csv" 2>"$work/err" ||
  fail "a plug-in in プラグイン: $(cat "$work/err")"
cmp -s "$work/plugin.csv" "$work/表.csv" || fail "the plug-in in プラグイン gives another table"

"$wine_run" "$exe" "$work/無い.csv" >/dev/null 2>"$work/err"
grep -q "無い\.csv: cannot open the file for reading" "$work/err" || fail "a missing 無い.csv: '$(cat "$work/err")'"

# The system's reason ends the message in its own words, without their
# closing period or a line end of the system's: one line, ended as the
# text-mode standard error ends every line (CR LF).
reason_ends_the_line() {  # WHAT PATTERN: the message in err matches PATTERN and so ends
  local line
  line=$(cat "$work/err")
  line=${line%$'\r'}
  [ "$(wc -l <"$work/err")" = 1 ] && [[ $line != *$'\r'* && $line != *. ]] && grep -q "$2" <<<"$line" ||
    fail "$1: '$(cat "$work/err")'"
}
"$wine_run" "$exe" --plugin "$work/プラグイン/無い.dll" "$work/価格.csv" >/dev/null 2>"$work/err"
reason_ends_the_line "a missing plug-in 無い.dll" "^wma-run: cannot load plug-in '.*無い\.dll': [^ ]"
"$wine_run" "$exe" "$work/価格.csv" -o "$work/無い/表.csv" >/dev/null 2>"$work/err"
reason_ends_the_line "-o in a missing folder 無い" "^wma-run: .*無い/表\.csv: cannot open the file for writing: .*: [^ ]"

(cd "$work" && "$wine_run" "$exe" "$work/価格.csv" -o NUL >"$work/stdout" 2>"$work/err") || fail "-o NUL: $(cat "$work/err")"
[ ! -s "$work/stdout" ] || fail "-o NUL wrote to standard output"
left=$(cd "$work" && ls | grep -i '^nul\(\.\|$\)' || true)
[ -z "$left" ] || fail "-o NUL made files: $left"

# Both outputs may be NUL, in any spelling the system takes for it; a file
# is still one file, whatever its name.
for pair in "NUL NUL" "NUL nul" "nul $work/NUL"; do
  set -- $pair
  (cd "$work" && "$wine_run" "$exe" "$work/価格.csv" -o "$1" --chart "$2" >"$work/stdout" 2>"$work/err") ||
    fail "-o $1 --chart $2: $(cat "$work/err")"
  [ ! -s "$work/stdout" ] || fail "-o $1 --chart $2 wrote to standard output"
done
(cd "$work" && "$wine_run" "$exe" "$work/価格.csv" -o 表.csv --chart 表.csv >/dev/null 2>"$work/err")
[ $? -eq 2 ] && grep -q "name the same file" "$work/err" || fail "-o and --chart naming 表.csv: $(cat "$work/err")"

[ "$failures" -eq 0 ] || exit 1
echo "file names outside the ANSI code page and NUL work"
