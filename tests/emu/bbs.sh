# shellcheck shell=bash
# What both emulator groups share: the guide's command lines, a BBS's drive C
# with a caller's drop files, the door's directory with the editor's
# defaults and the C: link, the checks and the skip. Sourced with the built
# door and the wrapper.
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
scratch=$(mktemp -d -t natalbox-emu-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"

# The sysop's guide from a DOS BBS; its command lines are the ones the
# groups run, as they stand there, on the scratch BBS's paths.
source "$(dirname "$0")/../docs/dos_bbs_guide.sh"
guide=$(dos_bbs_guide "$(dirname "$0")/../..")
# take_guide VAR PATTERN: VAR is the one command line of the guide that the
# extended regex PATTERN matches; with none or more the group fails at once.
take_guide() {
  local found
  found=$(sed -n "s/^$guide_indent//p" <<<"$guide" | grep -E -- "$2" || true)
  if [ "$(grep -c . <<<"$found")" -ne 1 ]; then
    echo "FAIL: the guide has not one command line matching $2: [$found]" >&2
    exit 1
  fi
  printf -v "$1" '%s' "$found"
}
# take_guide_block VAR PATTERN: the lines of the guide's one indented block
# that has a line PATTERN matches.
take_guide_block() {
  local found
  found=$(awk -v pattern="$2" -v indent="$guide_indent" '
    index($0, indent) == 1 { line = substr($0, length(indent) + 1); block = block line "\n"; if (line ~ pattern) hit = 1; next }
    { if (hit) printf "%s", block; block = ""; hit = 0 }
    END { if (hit) printf "%s", block }' <<<"$guide")
  if [ -z "$found" ]; then
    echo "FAIL: the guide has no block with a line matching $2" >&2
    exit 1
  fi
  printf -v "$1" '%s' "$found"
}
# What both groups run: the link, and the batch lines around the door's.
take_common_guide() {
  take_guide link_line 'ln -s'
  take_guide unset_status_line '^SET NATALBOX=$'
  take_guide clear_status_line '^IF EXIST '
  take_guide call_status_line '^CALL '
  take_guide served_test_line '^IF "%NATALBOX%"=="0" GOTO '
  take_guide log_failure_line '^ECHO natalbox: '
  take_guide served_label_line '^:'
}
# The guide's paths as this BBS has them: the door's directory, drive C, the
# installed programs. $door, $c and $usr name them.
on_bbs() {
  sed -e "s|/home/bbs/natalbox|$door|g" -e "s|/home/bbs/dos|$c|g" \
    -e "s|/usr/|$usr/|g"
}

crlf() { sed 's/$/\r/'; }
# Lines of a DOS file, CR LF taken off.
dos_lines() { tr -d '\r' <"$1"; }

# A BBS in $c (drive C), $door and $usr: a caller whose birthday is today,
# at level 20, which the editor's default minimum of 5 grants 30 minutes.
lay_out() {
  local n
  mkdir -p "$c/SF/NODE1" "$c/SF/WORK" "$c/SF/DISPLAY" "$c/OUT" "$door" "$usr/bin" "$usr/local/bin"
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
  cp "$door_binary" "$usr/bin/natalbox"
  cp "$wrapper" "$usr/local/bin/natalbox-door"
  chmod 755 "$usr/bin/natalbox" "$usr/local/bin/natalbox-door"
  # The editor saves its defaults on Esc; without a terminal it reads the
  # key from standard input.
  (cd "$door" && printf '\033' | setsid -w "$usr/bin/natalbox" /C >/dev/null)
  [ -f "$door/natalbox.CFG" ] || fail "natalbox /C wrote no configuration"
  (eval "$(on_bbs <<<"$link_line")") || fail "the guide's C: link was not made"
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
  # DOS goes to the first label of a name: each call's is its own.
  local label=${served_label_line#:}
  printf '%s\n' "$call_status_line" "${served_test_line%"$label"}$label$1" \
    "$log_failure_line" ":$label$1"
  echo "ECHO %NATALBOX% > C:\\OUT\\STATUS$1.TXT"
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
  echo 'COPY C:\SF\FRESH.DAT C:\SF\NODE1\SFDOORS.DAT'
  printf '%s\n' "$unset_status_line" "$clear_status_line"
}
