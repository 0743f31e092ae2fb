#!/usr/bin/env bash
# The guide's batch lines and the shipped wrapper, run as each emulator was
# seen to run them, with no emulator: DOSBox-X's START hands its line to
# /bin/sh -c, each word that names an existing DOS path turned into the host
# path in its case on disk, the door's streams the emulator's own; dosemu2's
# unix runs the program with no shell, its words as typed, -d DIR its
# directory, on a terminal of 0 by 0 whose reader stops when it ends. After
# either, ERRORLEVEL is 0. The batch is played by dos_batch.sh.
# Usage: contract_test.sh NATALBOX WRAPPER ZERO_SIZE_TTY
source "$(dirname "$0")/bbs.sh"
source "$(dirname "$0")/dos_batch.sh"
dos_zero_tty=$3

# The guide's lines: the batch around the door's start as one block, which
# holds DOSBox-X's START line; dosemu2's has the unix line in its place.
take_guide link_line 'ln -s'
take_guide_block status_block '^CALL '
take_guide start_line '^START natalbox-door C:'
take_guide one_line_start '^START cd '
take_guide quoted_start_line "^START natalbox-door '"
take_guide unix_exec_line '^\$_unix_exec'
take_guide unix_line '^unix /'
take_guide unix_d_line '^unix -d '
grep -qxF -- "$start_line" <<<"$status_block" ||
  { echo "FAIL: the guide's batch has no line [$start_line]" >&2; exit 1; }

# A fresh BBS in $scratch/NAME for EMULATOR, one DOS session: its variables
# last from call to call. The BBS names its node directory in a case of
# its own; the wrapper's door_dir is set as the guide says.
new_session() {
  local s=$scratch/$1
  session=$1 c=$s/drive_c door=$s/natalbox usr=$s/usr
  mkdir -p "$s/emulator"
  lay_out
  mv "$c/SF/NODE1" "$c/SF/Node1"
  on_bbs <"$wrapper" >"$usr/local/bin/natalbox-door"
  dos_c=$c dos_emulator=$2 dos_host_cwd=$s/emulator dos_translate=1
  dos_console=$s/console dos_out=$s/emulator.out dos_err=$s/emulator.err
  : >"$dos_console"
  : >"$dos_out"
  : >"$dos_err"
  dos_host_env=("PATH=$usr/local/bin:$usr/bin:/usr/bin:/bin" TERM=xterm "HOME=$s" LANG=C.UTF-8)
  dos_unix_exec=$(on_bbs <<<"$unix_exec_line" | sed 's/^[^"]*"//; s/"$//')
  dos_vars=()
}
# The guide's batch for this session's emulator.
guide_batch() {
  if [ "$dos_emulator" = dosbox_x ]; then
    printf '%s' "$status_block"
  else
    printf '%s' "${status_block/"$start_line"/"$unix_line"}"
  fi
}
# One call of the caller: the BBS's fresh SFDOORS.DAT, then the batch
# LINES, with the console's part of it in $shown.
call() {
  cp "$c/SF/FRESH.DAT" "$c/SF/Node1/SFDOORS.DAT"
  crlf <<<"$1" | on_bbs >"$c/DOOR.BAT"
  local before
  before=$(wc -c <"$dos_console")
  dos_run "$c/DOOR.BAT"
  shown=$(tail -c +$((before + 1)) "$dos_console" | tr -d '\r')
}
check_natalbox() { check_eq "$1: NATALBOX" "${dos_vars[NATALBOX]-}" "$2"; }
check_no_failure_log() {
  [ ! -e "$c/SF/FAILED.LOG" ] || fail "$1: FAILED.LOG made: [$(cat "$c/SF/FAILED.LOG")]"
}
line16() { line_of "$c/SF/Node1/SFDOORS.DAT" 16; }

for emulator in dosbox_x dosemu2; do
  # Served, then not again, then a start that fails in the same session:
  # the status of the call before must not stand for it.
  new_session "$emulator-calls" "$emulator"
  call "$(guide_batch)"
  check_natalbox served 0
  check_no_failure_log served
  check_eq "served: SFDOORS.DAT line 16" "$(line16)" 1800
  check_eq "served: the status file, in the node's directory" \
    "$(dos_lines "$c/SF/Node1/NATALBOX.BAT")" "@SET NATALBOX=0"
  [ ! -e "$c/SF/NODE1" ] || fail "the status file made a directory of its own"
  if [ "$emulator" = dosemu2 ]; then
    # A terminal of no size: no screen, and nothing on the DOS console.
    check_eq "served: what the DOS console showed" "$shown" ""
  else
    check_has "served: the logo on the emulator's standard output" "$(cat "$dos_out")" $'\e['
  fi
  call "$(guide_batch)"
  check_natalbox again 0
  check_no_failure_log again
  check_eq "again: SFDOORS.DAT line 16" "$(line16)" 3600
  rm "$usr/local/bin/natalbox-door"
  call "$(guide_batch)"
  check_natalbox "not started" ""
  check_failure_log "$c" "natalbox:"

  # A setup to mend: the door's status 0, its screen's line passed on.
  new_session "$emulator-setup" "$emulator"
  rm "$door/natalbox.CFG"
  call "$(guide_batch)"
  check_natalbox setup SETUP
  check_failure_log "$c" "natalbox: SETUP"
  check_eq "setup: SFDOORS.DAT line 16" "$(line16)" 3600
  said="natalbox: NATALBOX.CFG was not found! Please run this program with a command line of natalbox /C To create/edit your configurations file!"
  if [ "$emulator" = dosemu2 ]; then
    # The screen's beeps sound there too.
    check_eq "setup: what the DOS console showed" "$shown" $'\a\a'"$said"
  else
    check_eq "setup: the emulator's standard error" "$(cat "$dos_err")" "$said"
  fi

  # The wrapper cannot start the door: it says why. Without the door's
  # directory the C: link is gone too, and with it dosemu2's way to the
  # status file; DOSBox-X hands on the host path.
  new_session "$emulator-no_door_dir" "$emulator"
  mv "$door" "$door.gone"
  call "$(guide_batch)"
  cd_line="natalbox-door: cannot enter the door's directory $door: it does not exist"
  if [ "$emulator" = dosemu2 ]; then
    check_natalbox "no door directory" ""
    check_failure_log "$c" "natalbox:"
    check_eq "no door directory: what the DOS console showed" "$shown" "$cd_line
natalbox-door: the status SETUP was not written to $door/C:/SF/NODE1/NATALBOX.BAT
Bad command or file name"
  else
    check_natalbox "no door directory" SETUP
    check_failure_log "$c" "natalbox: SETUP"
    check_eq "no door directory: the emulator's standard error" "$(cat "$dos_err")" "$cd_line"
  fi
  new_session "$emulator-no_door" "$emulator"
  rm "$usr/bin/natalbox"
  call "$(guide_batch)"
  check_natalbox "no door" SETUP
  check_failure_log "$c" "natalbox: SETUP"
  check_has "no door: what the wrapper said" "$shown$(cat "$dos_err")" \
    "natalbox-door: natalbox is not found on PATH ($usr/local/bin:$usr/bin:"

  # A runtime error: its code, and its report.
  new_session "$emulator-fault" "$emulator"
  rmdir "$c/SF/DISPLAY"
  call "$(guide_batch)"
  check_natalbox fault 3
  check_failure_log "$c" "natalbox: 3"
  check_eq "fault: SFDOORS.DAT line 16" "$(line16)" 3600
  if [ "$emulator" = dosemu2 ]; then
    check_eq "fault: what the DOS console showed" "$shown" \
      "natalbox: Runtime error 003 at 0220:0001."
  else
    check_has "fault: the report on the emulator's standard output" "$(cat "$dos_out")" \
      "Runtime error 003 at 0220:0001."
  fi
done

# /T shows how the path arrives: DOSBox-X's host path in its case on disk;
# through dosemu2, a report of many lines on the DOS console whole.
new_session dosbox_x-check dosbox_x
call "${start_line/natalbox-door /natalbox-door /T }"
check_has "/T's report" "$(cat "$dos_out")" "DOOR.SYS: found as $c/SF/Node1/DOOR.SYS"
new_session dosemu2-check dosemu2
call "${unix_line/natalbox-door /natalbox-door /T }"
check_eq "/T's first line" "$(head -1 <<<"$shown")" \
  "natalbox /T: the setup as a door run finds it; nothing is written, created, renamed or locked"
check_eq "/T's last line" "$(tail -1 <<<"$shown")" "result: no problem found"
if grep -q $'\e' <<<"$shown"; then fail "/T's report holds an escape byte"; fi

# With starttranspath=false the path in quotes reaches the wrapper as a DOS
# path, and the status file is found through the C: link.
new_session dosbox_x-untranslated dosbox_x
dos_translate=""
call "${status_block/"$start_line"/"$quoted_start_line"}"
check_natalbox untranslated 0
check_eq "untranslated: SFDOORS.DAT line 16" "$(line16)" 1800
check_no_failure_log untranslated

# Without the wrapper: the one START line, and unix -d.
new_session dosbox_x-one_line dosbox_x
call "$one_line_start"
check_eq "one line: SFDOORS.DAT line 16" "$(line16)" 1800
new_session dosemu2-unix_d dosemu2
call "$unix_d_line"
check_eq "unix -d: SFDOORS.DAT line 16" "$(line16)" 1800
check_eq "unix -d: what the DOS console showed" "$shown" ""

finish
