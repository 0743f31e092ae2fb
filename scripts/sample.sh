#!/usr/bin/env bash
# Builds the door and serves the bundled sample caller, whose birthday is
# made today's, in a scratch copy of the sample BBS tree.
#
#   scripts/sample.sh [DIR]     the copy goes to DIR, a new directory
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" build
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build" --target natalbox
if [ $# -gt 0 ]; then
  bbs=$1
  mkdir "$bbs"
else
  bbs=$(mktemp -d -t natalbox-sample-XXXXXX)
fi
cp -r "$top/sample/." "$bbs"
today=$(date +%m-%d)
sed -i "32s/^[0-9][0-9]-[0-9][0-9]/$today/" "$bbs/node1/DOOR.SYS"
# The door's own files live in its current directory; paths are DOS style.
win() { printf '%s' "$1" | tr / '\\'; }
mkdir -p "$bbs/door"
printf '%s\r\n%s\r\n30\r\nY\r\n5\r\n' "$(win "$bbs/work")" "$(win "$bbs/display")" >"$bbs/door/natalbox.cfg"
cd "$bbs/door"
status=0
"$top/build/natalbox" "$(win "$bbs/node1")" || status=$?
echo
echo "natalbox ended with status $status; the sample BBS tree is $bbs:"
echo "  SFDOORS.DAT line 16: $(sed -n 16p "$bbs/node1/SFDOORS.DAT" | tr -d '\r')"
ls "$bbs/display" "$bbs/door"
echo "  the caller would see:"; iconv -f CP437 -t UTF-8 "$bbs/display/sfbday.BBS" 2>/dev/null | tr -d '\r\005\014\002\003\020' || true
