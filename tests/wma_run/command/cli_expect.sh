# The checks the command-line tests share; sourced, with $run (the
# wma-run under test) and $work (a folder of their own) set.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE PATTERN ARGS...: exit code CODE, nothing on standard output,
# standard error matching the extended regular expression PATTERN.
expect() {
  local code=$1 pattern=$2
  shift 2
  "$run" "$@" >"$work/out" 2>"$work/err" </dev/null
  local status=$?
  [ "$status" -eq "$code" ] || fail "wma-run $*: exit $status, expected $code ($(head -c 300 "$work/err"))"
  [ ! -s "$work/out" ] || fail "wma-run $*: wrote to standard output on error"
  grep -Eq -- "$pattern" "$work/err" || fail "wma-run $*: stderr '$(head -c 300 "$work/err")' lacks /$pattern/"
  # The help line ends a usage error and no other failure; no failure
  # prints the summary.
  if [ "$code" -eq 2 ]; then
    [ "$(tail -n 1 "$work/err")" = "Run with --help for more information." ] || fail "wma-run $*: no help line last"
  else
    ! grep -q "Run with --help" "$work/err" || fail "wma-run $*: a help line after exit $code"
  fi
  ! grep -q "^wma-run: bars " "$work/err" || fail "wma-run $*: the summary after exit $code"
}

# no_temporary_files WHAT: fails, naming WHAT, when a temporary file
# (NAME.tmp-...) is left anywhere in $work, and removes those left.
no_temporary_files() {
  local left
  left=$(find "$work" -name '*.tmp-*')
  [ -z "$left" ] || fail "$1: temporary files left: $left"
  rm -f $left
}

# Under a sanitizer no address-space limit can be set: its runtime needs
# more than the limit leaves.
sanitized() { ldd "$run" 2>/dev/null | grep -qE 'lib(asan|tsan)'; }

# Ends the test with its verdict.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
  fi
  echo "all $1 checks passed"
}
