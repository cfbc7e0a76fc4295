#!/usr/bin/env bash
# Runs each fuzz target for a bounded time on top of its seed corpus.
# Usage: fuzz/run.sh [BUILD_DIR [SECONDS]]   (defaults: build/fuzz, 60)
# A finding (a crash, a failed check, a leak, a timeout) exits non-zero and
# leaves the input that caused it in BUILD_DIR/fuzz-findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-60}
mkdir -p "$build/fuzz-findings"
# Shallow allocation stacks keep the sanitizers cheap on store-heavy inputs.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=2}
for target in execute price_csv chart; do
  work="$build/fuzz-corpus/$target"
  mkdir -p "$work"
  echo "== ${target}_fuzzer for ${seconds}s"
  "$build/bin/${target}_fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/${target}-" "$work" "fuzz/corpus/$target"
done
