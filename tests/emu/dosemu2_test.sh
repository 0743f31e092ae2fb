#!/usr/bin/env bash
# A DOS BBS's side of the call inside dosemu2: its batch starts the door
# through unix, directly and through the shipped wrapper, then reads back
# from DOS what the door left. Usage: dosemu2_test.sh NATALBOX WRAPPER.
# dosemu2 is the relocatable tree $NATALBOX_DOSEMU2, or the one whose
# run-dos.sh is on PATH.
source "$(dirname "$0")/bbs.sh"

tree=${NATALBOX_DOSEMU2:-}
if [ -z "$tree" ] && command -v run-dos.sh >/dev/null; then
  tree=$(dirname "$(readlink -f "$(command -v run-dos.sh)")")
fi
[ -n "$tree" ] && [ -x "$tree/run-dos.sh" ] ||
  skip "dosemu2 group" "no dosemu2 (set NATALBOX_DOSEMU2 or put its run-dos.sh on PATH)"

# dosemu2 refuses $_unix_exec to root; run-dos.sh then runs it as this uid,
# which must reach the tree, the programs and the door's directory.
uid=65534
[ "$(id -u)" -eq 0 ] || uid=$(id -u)
tool=$scratch/dosemu2
cp -a "$tree" "$tool"
chmod -R u+w,a+rX "$tool"
# A copy made without links holds a link's target name instead (the shell's
# command.com, unix.com): the link again.
find "$tool" -type f -size -64c -print0 | while IFS= read -r -d '' f; do
  target=$(cat "$f")
  case $target in */* | '' | *$'\n'*) continue ;; esac
  if [ -e "$(dirname "$f")/$target" ]; then ln -sf "$target" "$f"; fi
done

take_common_guide
take_guide unix_exec_line '^\$_unix_exec'
take_guide unix_line '^unix /'
take_guide unix_d_line '^unix -d '

# One emulator session: a fresh BBS in $scratch/NAME, the dosemurc line
# ALLOWED and the batch BATCH, both with the guide's paths. Leaves $c, $door,
# $usr and $console (what the DOS console showed, CR taken off).
run_session() {
  local allowed=$2 batch=$3 s=$scratch/$1 home=$scratch/$1/home
  session=$1 c=$home/.dosemu/drive_c door=$s/natalbox usr=$s/usr console=$s/console.txt
  mkdir -p "$s"
  lay_out
  printf '%s\n$_layout = "us"\n' "$allowed" | on_bbs >"$home/.dosemu/dosemurc"
  crlf <<<"@ECHO OFF
$batch
ECHO BATCH END" | on_bbs >"$c/DOOR.BAT"
  [ "$uid" = "$(id -u)" ] || chown -R "$uid:$uid" "$s"
  local status=0
  NATALBOX_DIR=$door NATALBOX_STATUS=$c/SF/NODE1/NATALBOX.BAT PATH=$usr/local/bin:$usr/bin:$PATH \
    RUN_DOS_TIMEOUT=120 "$tool/run-dos.sh" "$home" 'C:\DOOR.BAT' </dev/null \
    >"$s/console.raw" 2>"$s/emulator.err" || status=$?
  check_eq "run-dos.sh status" "$status" 0
  tr -d '\r' <"$s/console.raw" >"$console"
  grep -q '^BATCH END$' "$console" || fail "the batch did not run to its end: $(cat "$s/emulator.err")"
}
# What the console showed between the lines FROM and TO.
between() { sed -n "/^$1\$/,/^$2\$/p" "$console" | sed '1d;$d'; }

# A caller served by the guide's unix -d line through the C: link with the
# editor's defaults, then called again, through the wrapper.
run_session served "$unix_exec_line" "$(before_call)
ECHO CALL 1
$unix_d_line
ECHO AFTER 1
$(read_files 1)
$(before_call)
$unix_line
$(read_back 2)"
check_served_files "$c" 1
check_not_served_again "$c" 1 2
check_status "$c" 2 0
check_failure_log "$c" ""
# The door sees a terminal of no size and leaves its screen out: the DOS
# console does not render escape sequences.
check_eq "what the DOS console showed of the door" "$(between 'CALL 1' 'AFTER 1')" ""

# A setup fault: ERRORLEVEL after unix is 0, the status file says 3.
run_session fault "$unix_exec_line" "$(before_call)
RMDIR C:\\SF\\DISPLAY
ECHO CALL 1
$unix_line
ECHO AFTER 1
IF ERRORLEVEL 1 ECHO 1 or more >> C:\\OUT\\EL.TXT
IF NOT ERRORLEVEL 1 ECHO 0 >> C:\\OUT\\EL.TXT
$(read_back 1)"
check_eq "ERRORLEVEL after unix" "$(dos_lines "$c/OUT/EL.TXT" | xargs)" 0
check_status "$c" 1 3
check_failure_log "$c" "natalbox: 3"
# The door's runtime error is not drawn on the DOS console either.
check_eq "what the DOS console showed of the door" "$(between 'CALL 1' 'AFTER 1')" ""
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600

# natalbox /T: its report reaches the DOS console whole, as plain text.
run_session check "$unix_exec_line" "ECHO CHECK
unix /usr/local/bin/natalbox-door /T C:\\SF\\NODE1
ECHO AFTER
$(read_status 1)"
check_status "$c" 1 0
report=$(between CHECK AFTER)
check_eq "the report's first line" "$(head -1 <<<"$report")" \
  "natalbox /T: the setup as a door run finds it; nothing is written, created, renamed or locked"
check_eq "the report's last line" "$(tail -1 <<<"$report")" "result: no problem found"
check_has "the drop files through the C: link" "$report" \
  "DOOR.SYS: found as $door/C:/SF/NODE1/DOOR.SYS"
if grep -q $'\e' <<<"$report"; then fail "the report holds an escape byte"; fi

# A program missing from $_unix_exec is refused, and the door never runs.
run_session refused '$_unix_exec = "/usr/bin/natalbox"' "$(before_call)
$unix_line
$(read_files 1)"
check_has "what unix said" "$(cat "$console")" \
  "unix: execution of $usr/local/bin/natalbox-door is not allowed."
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600
[ ! -e "$c/SF/NODE1/NATALBOX.BAT" ] || fail "the wrapper ran"

# dosemu2 looks at the first place a path appears in $_unix_exec: after a
# longer path it begins, even a listed program is refused.
run_session order '$_unix_exec = "/usr/bin/natalbox-door /usr/bin/natalbox"' "$(before_call)
$unix_d_line
$(read_files 1)"
check_has "what unix said" "$(cat "$console")" \
  "unix: execution of $usr/bin/natalbox is not allowed."
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600

# Under root dosemu2 refuses $_unix_exec, runs nothing and ends with status
# 0; only root can show it.
if [ "$(id -u)" -eq 0 ]; then
  session=root s=$scratch/root
  mkdir -p "$s/home/.dosemu/drive_c"
  printf '$_unix_exec = "/bin/true"\n' >"$s/home/.dosemu/dosemurc"
  crlf <<<"@ECHO OFF
ECHO BATCH END" >"$s/home/.dosemu/drive_c/DOOR.BAT"
  status=0
  RUN_DOS_UID=0 RUN_DOS_GID=0 RUN_DOS_TIMEOUT=120 "$tool/run-dos.sh" "$s/home" 'C:\DOOR.BAT' \
    </dev/null >"$s/console.raw" 2>"$s/emulator.err" || status=$?
  check_eq "run-dos.sh status" "$status" 0
  check_has "what dosemu2 said" "$(cat "$s/emulator.err")" \
    'ERROR: $_unix_exec not allowed under root login'
  if grep -q 'BATCH END' "$s/console.raw"; then fail "the batch ran"; fi
fi

finish
