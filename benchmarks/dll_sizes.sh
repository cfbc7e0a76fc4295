#!/usr/bin/env bash
# Writes the static size of the two 32-bit Windows plug-ins, the mingw-w64
# WMA.dll and the Microsoft-ABI one, into a Markdown file between its
# dll-sizes markers (docs/windows.md unless another is named). Instructions
# cannot be counted under Wine; the size of each part of the DLL is what can
# be compared. Run after building both (cmake --workflow --preset windows,
# cmake --workflow --preset windows-msvc-abi, which needs the checkout of
# Microsoft's STL). Needs llvm-objdump (llvm-14, .ci/install-deps --ci) and
# python3.
# Usage: benchmarks/dll_sizes.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-docs/windows.md}
objdump=$(command -v llvm-objdump || command -v llvm-objdump-14 || echo /usr/lib/llvm-14/bin/llvm-objdump)
[ -x "$objdump" ] || { echo "dll_sizes.sh: needs llvm-objdump (llvm-14: .ci/install-deps --ci)" >&2; exit 1; }

# Bytes of the file, of the sections the loader maps (all but debug
# information, which only the mingw-w64 build carries), and of code.
row() {
  local build=$1 dll=$2 name size type mapped=0 text=0
  [ -f "$dll" ] || { echo "dll_sizes.sh: no $dll; build the $build preset first${3:-}; $target is left as it is" >&2; exit 1; }
  while read -r _ name size _ type; do
    [[ $type == *DEBUG* ]] && continue
    mapped=$((mapped + 16#$size))
    [ "$name" = .text ] && text=$((16#$size))
  done < <("$objdump" -h "$dll" | awk '$1 ~ /^[0-9]+$/')
  echo "| \`$build\` | $(stat -c %s "$dll") | $mapped | $text |"
}

# Every row first, so that a missing build changes nothing.
figures=$(
  echo "| \`WMA.dll\` of the preset | file bytes | mapped bytes (sections but debug information) | code bytes (.text) |"
  echo "|---|---|---|---|"
  row windows build/windows/bin/WMA.dll
  row windows-msvc-abi build/windows-msvc-abi/bin/WMA.dll \
    " (it needs the checkout of Microsoft's STL: docs/windows.md, the windows-msvc-abi preset)"
)
benchmarks/between_markers.py "$target" dll-sizes <<<"$figures"
