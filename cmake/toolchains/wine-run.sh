#!/usr/bin/env bash
# Runs a Windows executable under Wine in a prefix of the build's own, quietly.
# WINEPREFIX may be set by the caller; by default it lives in the build tree.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$PWD/.wine}
[ "$WINEPREFIX" = "${WINEPREFIX#/}" ] && WINEPREFIX=$PWD/$WINEPREFIX
export WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
exec wine "$@"
