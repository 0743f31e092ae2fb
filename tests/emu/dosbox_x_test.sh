#!/usr/bin/env bash
# A DOS BBS's side of the call inside DOSBox-X: its batch starts the door
# with the guide's START lines, through the shipped wrapper, then reads back
# from DOS what the door left. Usage: dosbox_x_test.sh NATALBOX WRAPPER.
# DOSBox-X is $NATALBOX_DOSBOX_X or dosbox-x on PATH.
source "$(dirname "$0")/bbs.sh"

emulator=${NATALBOX_DOSBOX_X:-$(command -v dosbox-x || true)}
[ -n "$emulator" ] && [ -x "$emulator" ] ||
  skip "DOSBox-X group" "no DOSBox-X (set NATALBOX_DOSBOX_X or put dosbox-x on PATH)"

take_common_guide
take_guide_block guide_conf '^startcmd='
take_guide start_line '^START natalbox-door C:'
take_guide quoted_start_line "^START natalbox-door '"
take_guide one_line_start '^START cd '

# One emulator session: a fresh BBS in $scratch/NAME, the config lines CONF
# and the batch BATCH, both with the guide's paths. Leaves $c, $door, $usr
# and $out, the emulator's standard output.
run_session() {
  local conf=$2 batch=$3 s=$scratch/$1
  session=$1 c=$s/drive_c door=$s/natalbox usr=$s/usr out=$s/emulator.out
  mkdir -p "$s/home"
  lay_out
  crlf <<<"@ECHO OFF
$batch" | on_bbs >"$c/DOOR.BAT"
  on_bbs >"$s/dosbox.conf" <<CONF
[sdl]
output=surface
$conf
[autoexec]
mount c "$c"
c:
call C:\\DOOR.BAT
CONF
  # setsid: the door must not find the terminal that runs the tests.
  NATALBOX_DIR=$door NATALBOX_STATUS=$c/SF/NODE1/NATALBOX.BAT PATH=$usr/local/bin:$usr/bin:$PATH \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$s/home \
    timeout 120 setsid -w "$emulator" -conf "$s/dosbox.conf" -nogui -nomenu -fastlaunch -exit \
    </dev/null >"$out" 2>"$s/emulator.err" || fail "DOSBox-X ended with status $?"
}

# A caller served through the C: link with the editor's defaults, then
# called again in the same session.
run_session served "$guide_conf" "$(before_call)
$start_line
$(read_back 1)
$(before_call)
$start_line
$(read_back 2)"
check_served "$c" 1
check_not_served_again "$c" 1 2
check_status "$c" 2 0
check_failure_log "$c" ""

# A setup fault: ERRORLEVEL after START is 0, the status file says 3.
run_session fault "$guide_conf" "$(before_call)
RMDIR C:\\SF\\DISPLAY
$start_line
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
$(read_status 1)"
check_status "$c" 1 0
check_has "the report on the emulator's standard output" "$(cat "$out")" \
  "DOOR.SYS: found as $c/SF/NODE1/DOOR.SYS"

# With starttranspath=false the shell eats the backslashes; in single
# quotes the path arrives whole, and the call is served.
run_session untranslated "$guide_conf
starttranspath=false" "START natalbox-door /T C:\\SF\\NODE1
$(before_call)
$quoted_start_line
$(read_back 1)"
check_has "/T quotes the path as it arrived" "$(cat "$out")" \
  'the drop-file directory "C:SFNODE1"'
check_served "$c" 1

# The door's screen and its reports go to the emulator's standard output:
# a DOS redirection of START captures nothing of them.
run_session screen "$guide_conf" "$start_line > C:\\OUT\\SCREEN.TXT
$(read_back 1)"
check_eq "what DOS captured" "$(cat "$c/OUT/SCREEN.TXT")" ""
check_has "the logo on the emulator's standard output" "$(cat "$out")" $'\e['
check_served "$c" 1

# Without the wrapper, one line: the shell changes into the door's directory.
run_session one_line "$guide_conf" "$(before_call)
$one_line_start
$(read_files 1)"
check_served_files "$c" 1

# startcmd in [dosbox] is ignored: START is refused and the door never runs.
run_session wrong_section "[dosbox]
startcmd=true" "$start_line > C:\\OUT\\REFUSED.TXT
TYPE C:\\SF\\NODE1\\SFDOORS.DAT > C:\\OUT\\SFDOORS1.TXT"
check_eq "what START said" "$(dos_lines "$c/OUT/REFUSED.TXT")" \
  'Bad command or filename - "START"'
check_eq "SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS1.TXT" 16)" 3600
[ ! -e "$c/SF/NODE1/NATALBOX.BAT" ] || fail "the wrapper ran"

finish
