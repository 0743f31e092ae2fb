#!/usr/bin/env bash
# The guide from a DOS BBS, NATALBOX.DOC section 4's (which the emulator
# groups of tests/emu run), gives the command lines the manual page's
# examples take from it. Usage: emulator_guide_test.sh SOURCE_DIR
set -euo pipefail
top=$1
failed=0
source "$top/tests/docs/dos_bbs_guide.sh"

doc=$(dos_bbs_guide "$top" | sed -n "s/^$guide_indent//p")
[ -n "$doc" ] || { echo "NATALBOX.DOC's guide has no command line" >&2; exit 1; }

# The manual page's lines from a DOS BBS: the bold lines of its example
# for DOSBox-X and dosemu2, groff's \e, \- and \(dq back to what they print.
man=$(sed -n '/^From a DOS BBS under DOSBox-X/,/^\.SH/p' "$top/man/natalbox.1" | sed -n '/^\.RS/,/^\.RE/p' |
  sed -n 's/^\.B //p' | sed -e 's/\\e/\\/g' -e 's/\\-/-/g' -e 's/\\(dq/"/g')
[ -n "$man" ] || { echo "the manual page has no lines from a DOS BBS" >&2; exit 1; }
while IFS= read -r line; do
  grep -qxF -- "$line" <<<"$doc" || {
    echo "the manual page's line is not the guide's: $line" >&2
    failed=1
  }
done <<<"$man"
exit $failed
