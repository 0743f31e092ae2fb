#!/usr/bin/env bash
# The Windows zip holds the program, standing alone, and the sysop's manual
# and the licence as they are in the repository, NATALBOX.DOC's CR LF lines
# included.
# Usage: zip_test.sh ZIP SOURCE_DIR OBJDUMP
set -euo pipefail
zip=$1
top=$2
objdump=$3
scratch=$(mktemp -d -t natalbox-zip-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "$*" >&2; failed=1; }

listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listed" = "NATALBOX/ NATALBOX/LICENSE NATALBOX/NATALBOX.DOC NATALBOX/natalbox.exe " ] ||
  fail "the zip holds: $listed"
unzip -q "$zip" -d "$scratch"
for doc in NATALBOX.DOC LICENSE; do
  cmp -s "$top/$doc" "$scratch/NATALBOX/$doc" || fail "$doc differs from the repository's"
done
[ "$(grep -c $'\r$' "$scratch/NATALBOX/NATALBOX.DOC")" = "$(wc -l <"$scratch/NATALBOX/NATALBOX.DOC")" ] ||
  fail "NATALBOX.DOC has lines without CR LF"
# Only the system's own DLLs: no C++ runtime or thread library beside it.
dlls=$("$objdump" -p "$scratch/NATALBOX/natalbox.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "natalbox.exe needs: $dlls"
"$objdump" -h "$scratch/NATALBOX/natalbox.exe" | grep -q debug_info && fail "natalbox.exe is not stripped"
((failed == 0)) && echo "the zip holds the program, alone, NATALBOX.DOC and LICENSE"
exit $failed
