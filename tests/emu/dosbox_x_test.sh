#!/usr/bin/env bash
# A DOS BBS's side of the call inside DOSBox-X: its batch starts the door
# through START and the shipped wrapper, then reads back from DOS what the
# door left. Usage: dosbox_x_test.sh NATALBOX WRAPPER. DOSBox-X is
# $NATALBOX_DOSBOX_X or dosbox-x on PATH.
source "$(dirname "$0")/bbs.sh"

emulator=${NATALBOX_DOSBOX_X:-$(command -v dosbox-x || true)}
[ -n "$emulator" ] && [ -x "$emulator" ] ||
  skip "DOSBox-X group" "no DOSBox-X (set NATALBOX_DOSBOX_X or put dosbox-x on PATH)"

# The guide's lines.
guide_conf="[dos]
startcmd=true
startquiet=true"

# One emulator session: a fresh BBS in $scratch/NAME, the config lines CONF
# and the batch BATCH. Leaves $c, $door and $out.
run_session() {
  local conf=$2 batch=$3 s=$scratch/$1
  session=$1
  c=$s/drive_c door=$s/natalbox out=$s/emulator.out
  mkdir -p "$s/home"
  lay_out "$c" "$door" "$s/bin"
  crlf <<<"@ECHO OFF
$batch" >"$c/DOOR.BAT"
  cat >"$s/dosbox.conf" <<CONF
[sdl]
output=surface
$conf
[autoexec]
mount c "$c"
c:
call C:\\DOOR.BAT
CONF
  # setsid: the door must not find the terminal that runs the tests.
  NATALBOX_DIR=$door NATALBOX_STATUS=$c/SF/NODE1/NATALBOX.BAT PATH=$s/bin:$PATH \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$s/home \
    timeout 120 setsid -w "$emulator" -conf "$s/dosbox.conf" -nogui -nomenu -fastlaunch -exit \
    </dev/null >"$out" 2>"$s/emulator.err" || fail "DOSBox-X ended with status $?"
}

# A caller served through the C: link with the editor's defaults, then
# called again in the same session.
run_session served "$guide_conf" "$(before_call)
START natalbox-door C:\\SF\\NODE1
$(read_back 1)
$(before_call)
START natalbox-door C:\\SF\\NODE1
$(read_back 2)"
check_served "$c" 1
check_not_served_again "$c" 1 2
check_status "$c" 2 0
check_failure_log "$c" ""

# A setup fault: ERRORLEVEL after START is 0, the status file says 3.
run_session fault "$guide_conf" "$(before_call)
RMDIR C:\\SF\\DISPLAY
START natalbox-door C:\\SF\\NODE1
IF ERRORLEVEL 1 ECHO 1 or more >> C:\\OUT\\EL.TXT
IF NOT ERRORLEVEL 1 ECHO 0 >> C:\\OUT\\EL.TXT
$(read_back 1)"
check_eq "ERRORLEVEL after START" "$(dos_lines "$c/OUT/EL.TXT" | xargs)" 0
check_status "$c" 1 3
check_failure_log "$c" "natalbox: 3"
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600
check_has "the report on the emulator's standard output" "$(cat "$out")" \
  "Runtime error 003"

# natalbox /T, and the path as starttranspath=true hands it on: the host
# path in the case it has on disk.
run_session check "$guide_conf" "START natalbox-door /T C:\\SF\\NODE1
$(read_back 1)"
check_status "$c" 1 0
check_has "the report on the emulator's standard output" "$(cat "$out")" \
  "$c/SF/NODE1"
check_has "the report names DOOR.SYS" "$(cat "$out")" "DOOR.SYS"

# With starttranspath=false the shell eats the backslashes; in single
# quotes the path arrives whole, and the call is served.
run_session untranslated "$guide_conf
starttranspath=false" "START natalbox-door /T C:\\SF\\NODE1
$(before_call)
START natalbox-door 'C:\\SF\\NODE1'
$(read_back 1)"
check_has "/T quotes the path as it arrived" "$(cat "$out")" "C:SFNODE1"
check_served "$c" 1

# The door's screen and its reports go to the emulator's standard output:
# a DOS redirection of START captures nothing of them.
run_session screen "$guide_conf" "START natalbox-door C:\\SF\\NODE1 > C:\\OUT\\SCREEN.TXT
$(read_back 1)"
check_eq "what DOS captured" "$(cat "$c/OUT/SCREEN.TXT")" ""
check_has "the logo on the emulator's standard output" "$(cat "$out")" $'\e['
check_served "$c" 1

# Without the wrapper, one line: the shell changes into the door's directory.
run_session one_line "$guide_conf" "$(before_call)
START cd $scratch/one_line/natalbox ; natalbox C:\\SF\\NODE1
$(read_files 1)"
check_served_files "$c" 1

# startcmd in [dosbox] is ignored: START is refused and the door never runs.
run_session wrong_section "[dosbox]
startcmd=true" "START natalbox-door C:\\SF\\NODE1 > C:\\OUT\\REFUSED.TXT
TYPE C:\\SF\\NODE1\\SFDOORS.DAT > C:\\OUT\\SFDOORS1.TXT"
check_eq "what START said" "$(dos_lines "$c/OUT/REFUSED.TXT")" \
  'Bad command or filename - "START"'
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600
[ ! -e "$c/SF/NODE1/NATALBOX.BAT" ] || fail "wrong section: the wrapper ran"

finish
