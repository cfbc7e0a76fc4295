#!/usr/bin/env bash
# Writes the instruction figures of the x86-64 and the 32-bit Linux builds
# into docs/performance.md, between its "instructions" markers, from one run
# of instructions.sh. Needs valgrind (.ci/install-deps --ci) and both builds
# (cmake --workflow --preset default, cmake --workflow --preset linux-i686).
# Usage: benchmarks/instruction_figures.sh [BARS]   (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "instruction_figures.sh needs valgrind, which is not installed (.ci/install-deps --ci installs it)" >&2; exit 2; }
figures=$(benchmarks/instructions.sh --markdown --bars "${1:-100000}" build/default/bin build/linux-i686/bin)
benchmarks/between_markers.py docs/performance.md instructions <<<"$figures"
