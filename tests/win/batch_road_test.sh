#!/usr/bin/env bash
# The batch road of a DOS BBS on Windows: the door entry's lines NATALBOX.DOC
# gives, run by wine's cmd in the place of the DOS box's shell, start
# natalbox.exe through natdoor.bat and read its status from the status
# file; a failed door reaches the BBS's failure log.
# Usage: batch_road_test.sh PROGRAM.exe SOURCE_DIR RUNNER... (wine_run.sh,
# as the build's emulator gives it)
set -euo pipefail
exe=$(realpath "$1")
top=$2
shift 2
run=("$@")
. "$(dirname "$0")/own_scratch.sh"
own_scratch batch
"${run[@]}" "$exe" --version >/dev/null  # sets the prefix up
sf=$WINEPREFIX/drive_c/SF
failed=0
fail() { echo "$*" >&2; failed=1; }

# The door entry's lines, from the first block of the Windows part's that
# clears NATALBOX.
entry=$(tr -d '\r' <"$top/NATALBOX.DOC" | sed -n '/^On Windows\./,/^ 5\. /p' |
  sed -n '/^     SET NATALBOX=$/,/^     :SERVED$/p' | sed 's/^     //')
[ "$(echo "$entry" | wc -l)" = 6 ] || { echo "the door entry's lines not found: $entry" >&2; exit 1; }

# A BBS tree with the sample caller, born today, and the door beside
# natdoor.bat; $1 changes it (run in the tree's top).
new_tree() {
  rm -rf "$sf"
  mkdir -p "$sf/NODE1" "$sf/WORK" "$sf/DISPLAY" "$sf/NATALBOX"
  cp "$top/sample/node1/DOOR.SYS" "$top/sample/node1/SFDOORS.DAT" "$sf/NODE1/"
  sed -i "32s/^[0-9][0-9]-[0-9][0-9]/$(date +%m-%d)/" "$sf/NODE1/DOOR.SYS"
  cp "$top/sample/work/CALLERS.LOG" "$sf/WORK/"
  printf 'C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n' >"$sf/NATALBOX/natalbox.cfg"
  cp "$exe" "$sf/NATALBOX/natalbox.exe"
  cp "$top/packaging/natdoor.bat" "$sf/NATALBOX/NATDOOR.BAT"
  echo "$entry" | sed 's/$/\r/' >"$sf/DOOR1.BAT"
  (cd "$sf/.." && eval "$1")
}

# What the door says on standard error, started alone in the tree, for a
# case where it changes nothing.
door_alone() {
  (cd "$sf/NATALBOX" && exec setsid "${run[@]}" natalbox.exe 'C:\SF\NODE1') \
    2>&1 >/dev/null </dev/null || true
}

# Runs the BBS's door entry; its standard error goes to $scratch/err.
bbs_call() {
  (cd "$sf" && exec setsid "${run[@]}" cmd /c 'C:\SF\DOOR1.BAT') \
    >/dev/null 2>"$scratch/err" </dev/null || true
}

# $1 the case, $2 the value NATALBOX.BAT sets, $3 the line FAILED.LOG holds
# or "none", $4 what the BBS's standard error holds.
expect() {
  local got
  got=$(od -An -c "$sf/NODE1/NATALBOX.BAT" 2>/dev/null | tr -s ' ' || true)
  [ "$got" = "$(printf '@SET NATALBOX=%s\r\n' "$2" | od -An -c | tr -s ' ')" ] ||
    fail "$1: the status file holds:$got"
  if [ "$3" = none ]; then
    [ ! -e "$sf/FAILED.LOG" ] || fail "$1: FAILED.LOG written: $(cat "$sf/FAILED.LOG")"
  else
    [ "$(cat "$sf/FAILED.LOG" 2>/dev/null)" = "$(printf '%s\r' "$3")" ] ||
      fail "$1: FAILED.LOG holds: $(cat "$sf/FAILED.LOG" 2>/dev/null)"
  fi
  [ "$(cat "$scratch/err")" = "$4" ] || fail "$1: standard error: $(cat "$scratch/err")"
  ((failed)) || echo "as the BBS reads it: $1 ($2)"
}

new_tree :
bbs_call
expect "served" 0 none ""
cmp -s "$top/sample/node1/SFDOORS.DAT" "$sf/NODE1/SFDOORS.DAT" && fail "served: no time granted"

new_tree 'rmdir SF/DISPLAY'
said=$(door_alone)
bbs_call
expect "a runtime error" 3 "natalbox: 3 " "$said"

new_tree 'rm SF/NODE1/DOOR.SYS'
said=$(door_alone)
[ -n "$said" ] || fail "the error screen said nothing on standard error"
bbs_call
expect "an error screen" SETUP "natalbox: SETUP " "$said"

new_tree 'rm SF/NATALBOX/natalbox.exe'
bbs_call
expect "no natalbox.exe" SETUP "natalbox: SETUP " \
  "$(printf 'natdoor: natalbox.exe was not started in C:\\SF\\NATALBOX\\\r')"

# natdoor.bat alone: the door's status, and a status file it cannot write.
new_tree 'rmdir SF/DISPLAY'
status=0
(cd "$sf" && exec setsid "${run[@]}" cmd /c 'C:\SF\NATALBOX\NATDOOR.BAT C:\SF\NODE1') \
  >/dev/null 2>&1 </dev/null || status=$?
[ "$status" = 3 ] || fail "natdoor.bat ended with $status, the door with 3"
new_tree :
said=$(cd "$sf" && NATALBOX_STATUS='C:\NONE\NATALBOX.BAT' setsid "${run[@]}" cmd /c \
  'C:\SF\NATALBOX\NATDOOR.BAT C:\SF\NODE1' 2>&1 >/dev/null </dev/null || true)
[ "$(echo "$said" | tr -d '\r' | grep '^natdoor:')" = \
  "natdoor: the status 0 was not written to C:\\NONE\\NATALBOX.BAT" ] ||
  fail "an unwritable status file: $said"
# No file for the door's standard error: the door was not started.
new_tree :
status=0
said=$(cd "$sf" && setsid "${run[@]}" cmd /c \
  'set TEMP=C:\NONE&& C:\SF\NATALBOX\NATDOOR.BAT C:\SF\NODE1' 2>&1 >/dev/null </dev/null) || status=$?
[ "$status" = 1 ] && [ "$(tr -d '\r' <"$sf/NODE1/NATALBOX.BAT")" = "@SET NATALBOX=SETUP" ] ||
  fail "no file for the door's standard error: status $status, $(cat "$sf/NODE1/NATALBOX.BAT"), $said"
((failed == 0)) && echo "natdoor.bat ends with the door's status and says what it could not start or write"
exit $failed
