#!/usr/bin/env bash
# The Windows zip holds the program, standing alone, and the batch a DOS
# BBS starts it through, the sysop's manual and the licence as they are in
# the repository, their CR LF lines included.
# Usage: zip_test.sh ZIP SOURCE_DIR OBJDUMP BITS (64 or 32)
set -euo pipefail
zip=$1
top=$2
objdump=$3
bits=$4
scratch=$(mktemp -d -t natalbox-zip-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "$*" >&2; failed=1; }

listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listed" = "NATALBOX/ NATALBOX/LICENSE NATALBOX/NATALBOX.DOC NATALBOX/natalbox.exe NATALBOX/natdoor.bat " ] ||
  fail "the zip holds: $listed"
unzip -q "$zip" -d "$scratch"
for doc in NATALBOX.DOC LICENSE packaging/natdoor.bat; do
  cmp -s "$top/$doc" "$scratch/NATALBOX/${doc#packaging/}" || fail "$doc differs from the repository's"
done
for doc in NATALBOX.DOC natdoor.bat; do
  [ "$(grep -c $'\r$' "$scratch/NATALBOX/$doc")" = "$(wc -l <"$scratch/NATALBOX/$doc")" ] ||
    fail "$doc has lines without CR LF"
done
# Only the system's own DLLs: no C++ runtime or thread library beside it.
dlls=$("$objdump" -p "$scratch/NATALBOX/natalbox.exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "natalbox.exe needs: $dlls"
"$objdump" -h "$scratch/NATALBOX/natalbox.exe" | grep -q debug_info && fail "natalbox.exe is not stripped"
# The program of the Windows the zip is named for: 32-bit Windows starts
# no 64-bit one.
case $bits in
  64) format=pei-x86-64 ;;
  32) format=pei-i386 ;;
esac
"$objdump" -f "$scratch/NATALBOX/natalbox.exe" | grep -q "file format $format\$" ||
  fail "natalbox.exe is not $format"
((failed == 0)) && echo "the zip holds the $bits-bit program, alone, natdoor.bat, NATALBOX.DOC and LICENSE"
exit $failed
