#!/usr/bin/env bash
# Runs the Linux door and natalbox.exe under wine on the same BBS trees and
# compares what they leave: every file byte for byte, standard output,
# standard error and the exit status. The Windows trees lie below the
# prefix's drive C and are reached by DOS paths (C:\SF\NODE1, the editor's
# defaults); the Linux trees reach the same paths through a C: link in the
# door's directory.
# The editor takes its keys from standard input on both, as neither has a
# console or a terminal there.
# Usage: compare_runs.sh LINUX_PROGRAM WINDOWS_PROGRAM
set -euo pipefail
linux=$(realpath "$1")
exe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
. "$here/own_scratch.sh"
own_scratch compare
"$here/wine_run.sh" "$exe" --version >/dev/null  # sets the prefix up
drive=$WINEPREFIX/drive_c
today=$(date +%m-%d)
failed=0

# A BBS tree below $1: the sample caller, born on $2, the editor's default
# settings, and what the case changes after.
make_tree() {
  local root=$1 born=$2
  mkdir -p "$root/SF/NODE1" "$root/SF/WORK" "$root/SF/DISPLAY" "$root/SF/NATALBOX"
  cp "$top/sample/node1/DOOR.SYS" "$top/sample/node1/SFDOORS.DAT" "$root/SF/NODE1/"
  sed -i "32s/^[0-9][0-9]-[0-9][0-9]/$born/" "$root/SF/NODE1/DOOR.SYS"
  cp "$top/sample/work/CALLERS.LOG" "$root/SF/WORK/"
  printf 'C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n' >"$root/SF/NATALBOX/natalbox.cfg"
}

# Runs both programs in the door's directory of their trees with the
# arguments given, and compares.
run_both() {
  local name=$1
  shift
  local status_linux=0 status_win=0
  # The keys, if any, come on standard input: neither has a console.
  printf "${keys:-}" >"$scratch/keys"
  (cd "$scratch/linux/SF/NATALBOX" && exec setsid "$linux" "$@") \
    <"$scratch/keys" >"$scratch/out.linux" 2>"$scratch/err.linux" || status_linux=$?
  (cd "$drive/SF/NATALBOX" && exec setsid "$here/wine_run.sh" "$exe" "$@") \
    <"$scratch/keys" >"$scratch/out.win" 2>"$scratch/err.win" || status_win=$?
  local problems=()
  # Windows ends with CR LF a line the door ends with LF alone.
  perl -pi -e 's/(?<!\r)\n/\r\n/' "$scratch/out.linux"
  if [ -n "${host_paths:-}" ]; then
    # /T names the files by their host paths: the Linux ones, through the
    # C: link or from the tree's top, as Windows spells them.
    sed -E -i "s#$scratch/linux/SF/NATALBOX/C:#C:#g; s#$scratch/linux#C:#g; :a; s#(C:[^ ,\"]*)/#\\1\\\\#; ta" \
      "$scratch/out.linux"
    # Windows takes a drive letter as its drive, and its note says so.
    sed -i 's/ drive letter, which the door does not interpret: it names / drive letter, a drive of this system: it names /' \
      "$scratch/out.linux"
  fi
  [ "$status_linux" = "$status_win" ] || problems+=("status $status_linux on Linux, $status_win on Windows")
  cmp -s "$scratch/out.linux" "$scratch/out.win" || problems+=("standard output differs")
  # A screen no display shows is told on standard error.
  cmp -s "$scratch/err.linux" "$scratch/err.win" || problems+=("standard error differs")
  diff -r --no-dereference -x 'C:' "$scratch/linux/SF" "$drive/SF" >"$scratch/diff" 2>&1 ||
    problems+=("files differ: $(head -c 300 "$scratch/diff" | tr '\n' ' ')")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "same on both: $name (status $status_linux)"
  else
    echo "DIFFERENT: $name: ${problems[*]}" >&2
    failed=1
  fi
}

# A case: a fresh tree on each side, changed alike by the commands given
# (run in the tree's top, $PWD), then the run.
new_case() {
  local born=$1 change=$2
  rm -rf "$scratch/linux" "$drive/SF"
  make_tree "$scratch/linux" "$born"
  make_tree "$drive" "$born"
  (cd "$scratch/linux" && eval "$change")
  (cd "$drive" && eval "$change")
  ln -s "$scratch/linux" "$scratch/linux/SF/NATALBOX/C:"
}

new_case "$today" :
run_both "served" 'C:\SF\NODE1'
run_both "already served" 'C:\SF\NODE1'
new_case "$today" 'sed -i "15s/.*/1\r/" SF/NODE1/DOOR.SYS'
run_both "served below the minimum" 'C:\SF\NODE1'
new_case 01-01 :
run_both "not the birthday" 'C:\SF\NODE1'
run_both "no argument"
new_case "$today" 'rm SF/NODE1/DOOR.SYS'
run_both "no DOOR.SYS" 'C:\SF\NODE1'
new_case "$today" 'rm SF/NODE1/SFDOORS.DAT'
run_both "no SFDOORS.DAT" 'C:\SF\NODE1'
new_case "$today" 'rm SF/NATALBOX/natalbox.cfg'
run_both "no natalbox.cfg" 'C:\SF\NODE1'
new_case "$today" 'rmdir SF/DISPLAY'
run_both "run-time error: no display directory" 'C:\SF\NODE1'
new_case "$today" 'rm SF/WORK/CALLERS.LOG && mkdir SF/WORK/CALLERS.LOG'
run_both "run-time error: CALLERS.LOG a directory" 'C:\SF\NODE1'
new_case "$today" 'printf "garbage\r\n" >SF/NATALBOX/natalbox.dat'
run_both "a list of another day" 'C:\SF\NODE1'
new_case "$today" :
host_paths=1 run_both "/T" /T 'C:\SF\NODE1'
# Each leftover under its own directory, aged alike.
new_case "$today" 'for d in NODE1 DISPLAY NATALBOX; do touch -d "3 days ago" SF/$d/.natalbox-1a2b-5; done'
host_paths=1 run_both "/T, files a killed run left" /T 'C:\SF\NODE1'
new_case 01-01 'rm SF/WORK/CALLERS.LOG'
host_paths=1 run_both "/T, not the birthday, no CALLERS.LOG" /T 'C:\SF\NODE1'
keys='a\\BBS\\WORK\r\x1bOB\x1b[A\x1b' run_both "/C, a setting edited" /C
new_case "$today" 'rm SF/NATALBOX/natalbox.cfg'
keys='\x1b' run_both "/C, the settings made anew" /C
run_both "--help" --help
run_both "--version" --version
exit $failed
