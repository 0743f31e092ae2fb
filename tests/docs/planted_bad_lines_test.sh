#!/usr/bin/env bash
# The plain-text check of NATALBOX.DOC must fail on one bad line and on
# thousands alike: plant each kind in a copy of the manual, once and many
# times, and expect the check to fail.
# Usage: planted_bad_lines_test.sh SOURCE_DIR
set -euo pipefail
top="$1"
check="$top/tests/docs/manual_test.sh"
scratch=$(mktemp -d -t natalbox-doc-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
ln -s "$top/src" "$top/man" "$scratch/"

cp "$top/NATALBOX.DOC" "$scratch/"
bash "$check" plain_text "$scratch"

# A bad line of each kind, each with a good line after it: a byte that is
# not printable ASCII, an LF alone, a CR inside the line.
plants=($'caf\xe9\r' 'an LF alone' $'a CR\r inside\r')
failed=0
for plant in "${plants[@]}"; do
  for count in 1 5000; do
    {
      cat "$top/NATALBOX.DOC"
      for ((i = 0; i < count; ++i)); do printf '%s\n' "$plant"; done
      printf 'end\r\n'
    } >"$scratch/NATALBOX.DOC"
    if bash "$check" plain_text "$scratch" 2>/dev/null; then
      echo "not caught, $count times: $(printf '%q' "$plant")" >&2
      failed=1
    fi
  done
done
exit $failed
