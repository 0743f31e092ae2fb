#!/usr/bin/env bash
# The layer check must refuse an include that runs up or sideways: plant
# each kind in a copy of the sources and expect the check to fail on it.
# Usage: planted_include_test.sh SOURCE_DIR
set -euo pipefail
top="$1"
check="$top/tests/layers/include_layers.sh"
scratch=$(mktemp -d /tmp/natalbox-layers-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

bash "$check" "$top" >/dev/null

# file to plant in, include planted: up, up by several layers, sideways.
plants=(
  "base/str255.h host/file_system.h"
  "host/clock.h program/program.h"
  "bulletin/bulletins.h config/config_file.h"
  "support/console.h testing/fake_console.h"
)
failed=0
for plant in "${plants[@]}"; do
  read -r into include <<<"$plant"
  rm -rf "$scratch/src"
  cp -r "$top/src" "$scratch/src"
  printf '#include "%s"\n' "$include" >>"$scratch/src/$into"
  if out=$(bash "$check" "$scratch" 2>&1); then
    echo "not refused: $include planted in $into" >&2
    failed=1
  elif ! grep -qF "$into: includes $include" <<<"$out"; then
    echo "refused without naming the include planted in $into:" >&2
    echo "$out" >&2
    failed=1
  fi
done
exit "$failed"
