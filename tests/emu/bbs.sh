# shellcheck shell=bash
# What both emulator groups share: a BBS's drive C with a caller's drop
# files, the door's directory with the editor's defaults and the C: link,
# the checks and the skip. Sourced with the built door and the wrapper.
set -euo pipefail
door_binary=$1
wrapper=$2
failures=0
session=""  # the emulator session the checks are about

fail() {
  echo "FAIL: $session: $*" >&2
  failures=$((failures + 1))
}
check_eq() {
  [ "$2" = "$3" ] || fail "$1: got [$2], expected [$3]"
}
check_has() {
  grep -qF -- "$3" <<<"$2" || fail "$1: [$3] not in: $2"
}
# The group's verdict: ctest counts exit status 77 as skipped.
skip() {
  echo "$1: skipped, $2"
  exit 77
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "all cases passed"
}

# A directory the emulator's own uid can reach (TMPDIR may be one it
# cannot), gone at the end.
scratch=$(mktemp -d /tmp/natalbox-emu-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

crlf() { sed 's/$/\r/'; }
# Lines of a DOS file, CR LF taken off.
dos_lines() { tr -d '\r' <"$1"; }

# lay_out DRIVE_C DOOR_DIR BIN_DIR: a caller whose birthday is today, at
# level 20, which the editor's default minimum of 5 grants 30 minutes.
lay_out() {
  local c=$1 door=$2 bin=$3 n
  mkdir -p "$c/SF/NODE1" "$c/SF/WORK" "$c/SF/DISPLAY" "$c/OUT" "$door" "$bin"
  for n in $(seq 1 52); do
    case $n in
      10) echo "John Smith" ;;
      15) echo 20 ;;
      32) echo "$(date +%m-%d)-70" ;;
      *) echo 0 ;;
    esac
  done | crlf >"$c/SF/NODE1/DOOR.SYS"
  for n in $(seq 1 34); do
    case $n in
      2) echo "John Smith" ;;
      16) echo 3600 ;;
      *) echo 0 ;;
    esac
  done | crlf >"$c/SF/FRESH.DAT"
  cp "$c/SF/FRESH.DAT" "$c/SF/NODE1/SFDOORS.DAT"
  printf '   earlier caller\r\n' >"$c/SF/WORK/CALLERS.LOG"
  cp "$door_binary" "$bin/natalbox"
  cp "$wrapper" "$bin/natalbox-door"
  chmod 755 "$bin/natalbox" "$bin/natalbox-door"
  # The editor saves its defaults on Esc; without a terminal it reads the
  # key from standard input.
  (cd "$door" && printf '\033' | setsid -w "$bin/natalbox" /C >/dev/null)
  [ -f "$door/natalbox.CFG" ] || fail "natalbox /C wrote no configuration"
  ln -s "$c" "$door/C:"
}

# Line N of a DOS file.
line_of() { dos_lines "$1" | sed -n "$2p"; }

# The status the wrapper left, as DOS read it (K: the OUT files' suffix).
check_status() {
  check_eq "$2: status file" "$(dos_lines "$1/OUT/STATUS$2.TXT" | tr -d ' ')" "$3"
}
# What the batch's line for a failed door logged, all calls together.
check_failure_log() {
  local log=""
  # DOSBox-X keeps the blank before >>.
  [ ! -e "$1/SF/FAILED.LOG" ] || log=$(dos_lines "$1/SF/FAILED.LOG" | sed "s/ *$//")
  check_eq "the batch's log of failed doors" "$log" "$2"
}
# What DOS read back of the files after a served call.
check_served_files() {
  local c=$1 k=$2
  check_eq "$k: SFDOORS.DAT line 16 as DOS reads it" "$(line_of "$c/OUT/SFDOORS$k.TXT" 16)" 1800
  check_eq "$k: display directory as DOS lists it" \
    "$(dos_lines "$c/OUT/DISPLAY$k.TXT" | tr a-z A-Z | sort | paste -sd " ")" \
    "C:\\SF\\DISPLAY\\SFBDAY.BBS C:\\SF\\DISPLAY\\SFBDAY.CLR"
  check_has "$k: CALLERS.LOG as DOS reads it" "$(dos_lines "$c/OUT/CALLERS$k.TXT")" "John Smith"
}

# A served call, through the wrapper.
check_served() {
  check_status "$1" "$2" 0
  check_served_files "$1" "$2"
}

# A second call of the same caller: the BBS's fresh SFDOORS.DAT stays, and
# CALLERS.LOG has no second entry.
check_not_served_again() {
  local c=$1 first=$2 k=$3
  check_eq "$k: SFDOORS.DAT line 16" "$(line_of "$c/OUT/SFDOORS$k.TXT" 16)" 3600
  check_eq "$k: CALLERS.LOG" "$(dos_lines "$c/OUT/CALLERS$k.TXT")" \
    "$(dos_lines "$c/OUT/CALLERS$first.TXT")"
}

# The DOS lines that read back what a call left, into C:\OUT\*K.TXT: the
# wrapper's status, and the files the door writes.
read_status() {
  cat <<DOS
CALL C:\\SF\\NODE1\\NATALBOX.BAT
IF NOT "%NATALBOX%"=="0" ECHO natalbox: %NATALBOX% >> C:\\SF\\FAILED.LOG
ECHO %NATALBOX% > C:\\OUT\\STATUS$1.TXT
DOS
}
read_files() {
  cat <<DOS
TYPE C:\\SF\\NODE1\\SFDOORS.DAT > C:\\OUT\\SFDOORS$1.TXT
FOR %%F IN (C:\\SF\\DISPLAY\\*.*) DO ECHO %%F>> C:\\OUT\\DISPLAY$1.TXT
TYPE C:\\SF\\WORK\\CALLERS.LOG > C:\\OUT\\CALLERS$1.TXT
DOS
}
read_back() {
  read_status "$1"
  read_files "$1"
}
# Before a call: the BBS's fresh SFDOORS.DAT, and no status of an earlier one.
before_call() {
  cat <<'DOS'
COPY C:\SF\FRESH.DAT C:\SF\NODE1\SFDOORS.DAT
IF EXIST C:\SF\NODE1\NATALBOX.BAT DEL C:\SF\NODE1\NATALBOX.BAT
DOS
}
