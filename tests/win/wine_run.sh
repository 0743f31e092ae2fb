#!/usr/bin/env bash
# Runs a Windows program under wine, quietly, in the prefix WINEPREFIX
# names or else in one made for this run alone and removed after it.
# Usage: wine_run.sh PROGRAM.exe [ARGUMENT...]; NATALBOX_WINE names the
# loader, wine64 unless it says another (/usr/lib/wine/wine, 32-bit).
set -euo pipefail
wine=${NATALBOX_WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
  # Wine leaves its server's directory in TMPDIR: it goes with the prefix.
  scratch=$(mktemp -d -t natalbox-wine-XXXXXX)
  export WINEPREFIX=$scratch/prefix TMPDIR=$scratch/tmp
  mkdir "$WINEPREFIX" "$TMPDIR"
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
fi
# The first start sets the prefix up; runs started together wait for it.
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX" "$wine" wineboot -i >/dev/null 2>&1 || true
fi
"$wine" "$@"
