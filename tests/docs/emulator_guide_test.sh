#!/usr/bin/env bash
# The guide from a DOS BBS gives the same command lines in all three
# documents: the README's (which the emulator groups of tests/emu run),
# NATALBOX.DOC section 4's (before its part on Windows), and those the manual page's examples take from
# it. Usage: emulator_guide_test.sh SOURCE_DIR
set -euo pipefail
top=$1
failed=0

readme=$(sed -n '/^### From a DOS BBS under dosemu2 or DOSBox-X$/,/^### /p' "$top/README.md" |
  sed -n 's/^    //p')
# Section 4 up to its part on Windows, whose lines are the Windows door's.
doc=$(tr -d '\r' <"$top/NATALBOX.DOC" |
  sed -n '/^ 4\. From a DOS BBS/,/^ 5\. /p' | sed '/^On Windows\./,$d' | sed -n 's/^     //p')
[ -n "$readme" ] || { echo "the README's guide has no command line" >&2; exit 1; }
if [ "$readme" != "$doc" ]; then
  echo "NATALBOX.DOC section 4 and the README's guide give other command lines:" >&2
  diff <(echo "$readme") <(echo "$doc") >&2 || true
  failed=1
fi

# The manual page's lines from a DOS BBS: the bold lines of its example
# for DOSBox-X and dosemu2, groff's \e, \- and \(dq back to what they print.
man=$(sed -n '/^From a DOS BBS under DOSBox-X/,/^\.SH/p' "$top/man/natalbox.1" | sed -n '/^\.RS/,/^\.RE/p' |
  sed -n 's/^\.B //p' | sed -e 's/\\e/\\/g' -e 's/\\-/-/g' -e 's/\\(dq/"/g')
[ -n "$man" ] || { echo "the manual page has no lines from a DOS BBS" >&2; exit 1; }
while IFS= read -r line; do
  grep -qxF -- "$line" <<<"$readme" || {
    echo "the manual page's line is not the guide's: $line" >&2
    failed=1
  }
done <<<"$man"
exit $failed
