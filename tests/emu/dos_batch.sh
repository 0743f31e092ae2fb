# shellcheck shell=bash
# A DOS batch as both emulators' shells run the commands the guide uses:
# SET, IF [NOT] EXIST / ERRORLEVEL / ==, DEL, GOTO and labels, CALL, ECHO
# with > and >>, and the emulator's command for a host program, START as
# DOSBox-X runs it or unix as dosemu2 does. Any other command fails the
# run. Sourced; the caller sets:
#   dos_c        the directory shown as drive C
#   dos_emulator dosbox_x or dosemu2
#   dos_console  the file that gets what the DOS screen shows
#   dos_out, dos_err  DOSBox-X's standard output and error
#   dos_host_env the environment of a host program, as env(1) arguments
#   dos_unix_exec dosemu2's $_unix_exec list
#   dos_zero_tty the 0 by 0 terminal program for dosemu2's unix
#   dos_host_cwd the directory the emulator itself runs in
#   dos_translate empty for DOSBox-X's starttranspath=false
declare -A dos_vars=()
dos_errorlevel=0

dos_fail() {
  echo "FAIL: DOS: $*" >&2
  exit 1
}

# The DOS path $1 on the host: drive C (or none, from C:\), backslashes and
# slashes as separators, each name found without regard to case. Prints the
# host path, its names in their case on disk; fails when the path is not
# there.
dos_resolve() {
  local path=$1 found=$dos_c name match
  case $path in
    [Cc]:*) path=${path:2} ;;
    ?:*) return 1 ;;
  esac
  path=${path//\\//}
  local IFS=/
  for name in $path; do
    [ -n "$name" ] || continue
    match=$(LC_ALL=C ls -A -- "$found" 2>/dev/null |
      LC_ALL=C awk -v n="$name" 'tolower($0) == tolower(n) { print; exit }')
    [ -n "$match" ] || return 1
    found=$found/$match
  done
  printf '%s\n' "$found"
}
# Where a DOS path that may not exist yet lands: its directory found, its
# last name as given when there is none of it.
dos_target() {
  local dir=${1%\\*} name=${1##*\\} host
  host=$(dos_resolve "$1") && { printf '%s\n' "$host"; return; }
  host=$(dos_resolve "$dir") || return 1
  printf '%s/%s\n' "$host" "$name"
}

dos_expand() {
  local line=$1 out="" name
  while [[ $line =~ ^([^%]*)%([^%]*)%(.*)$ ]]; do
    out+=${BASH_REMATCH[1]}
    name=${BASH_REMATCH[2]}
    line=${BASH_REMATCH[3]}
    if [ -z "$name" ]; then
      out+=%
    else
      out+=${dos_vars[${name^^}]:-}
    fi
  done
  printf '%s' "$out$line"
}

# DOSBox-X's START: the line to /bin/sh -c, each word that names an
# existing DOS path replaced by its host path unless dos_translate is
# empty; the program's streams are
# the emulator's own; ERRORLEVEL is 0 after, whatever it did.
dos_start() {
  local word host line="" words
  read -ra words <<<"$1"
  for word in "${words[@]}"; do
    [ -z "$dos_translate" ] || { host=$(dos_resolve "$word") && word=$host; }
    line+="${line:+ }$word"
  done
  (cd "$dos_host_cwd" && env -i "${dos_host_env[@]}" setsid -w /bin/sh -c "$line") \
    </dev/null >>"$dos_out" 2>>"$dos_err" || true
  dos_errorlevel=0
}

# dosemu2's unix: no shell, the words as typed, -d DIR the directory it runs
# in; only a program that $_unix_exec lists, by the first place its path
# stands there. Its streams are a terminal of 0 by 0 copied to the console.
dos_unix() {
  local words dir=$dos_host_cwd rest
  read -ra words <<<"$1"
  if [ "${words[0]}" = -d ]; then
    dir=${words[1]}
    words=("${words[@]:2}")
  fi
  rest=" $dos_unix_exec "
  rest=${rest#*" ${words[0]}"}
  if [ "$rest" = " $dos_unix_exec " ] || [ "${rest:0:1}" != " " ]; then
    printf 'unix: execution of %s is not allowed.\r\n' "${words[0]}" >>"$dos_console"
  else
    (cd "$dir" && env -i "${dos_host_env[@]}" "$dos_zero_tty" "${words[@]}") \
      </dev/null >>"$dos_console" 2>&1 || true
  fi
  dos_errorlevel=0
}

# One command, with its output to the file $2 (the console when empty).
dos_command() {
  local line=$1 to=${2:-$dos_console} not="" verb rest host
  verb=${line%% *}
  rest=${line#"$verb"}
  rest=${rest# }
  case ${verb^^} in
    IF)
      if [[ ${rest^^} == "NOT "* ]]; then
        not=1
        rest=${rest:4}
      fi
      local holds=""
      if [[ ${rest^^} =~ ^EXIST\ +([^ ]+)\ +(.*)$ ]]; then
        rest=${rest:${#rest}-${#BASH_REMATCH[2]}}
        dos_resolve "${BASH_REMATCH[1]}" >/dev/null && holds=1
      elif [[ ${rest^^} =~ ^ERRORLEVEL\ +([0-9]+)\ +(.*)$ ]]; then
        rest=${rest:${#rest}-${#BASH_REMATCH[2]}}
        [ "$dos_errorlevel" -ge "${BASH_REMATCH[1]}" ] && holds=1
      elif [[ $rest =~ ^([^ =]*)==([^ ]*)\ +(.*)$ ]]; then
        rest=${BASH_REMATCH[3]}
        [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] && holds=1
      else
        dos_fail "an IF this shell does not know: $line"
      fi
      if [ "${holds:-0}" != "${not:-0}" ]; then dos_command "$rest" "$2"; fi
      ;;
    SET)
      [[ $rest == *=* ]] || dos_fail "a SET without =: $line"
      local name=${rest%%=*}
      if [ -z "${rest#*=}" ]; then
        unset "dos_vars[${name^^}]"
      else
        dos_vars[${name^^}]=${rest#*=}
      fi
      ;;
    ECHO) printf '%s\r\n' "$rest" >>"$to" ;;
    DEL)
      host=$(dos_resolve "$rest") || { printf 'File not found\r\n' >>"$to"; return; }
      rm -f -- "$host"
      ;;
    GOTO) dos_goto=${rest^^} ;;
    CALL)
      if host=$(dos_resolve "$rest"); then
        dos_run "$host"
      else
        printf 'Bad command or file name\r\n' >>"$to"
      fi
      ;;
    START)
      [ "$dos_emulator" = dosbox_x ] || dos_fail "no START in this shell: $line"
      dos_start "$rest"
      ;;
    UNIX)
      [ "$dos_emulator" = dosemu2 ] || dos_fail "no unix in this shell: $line"
      dos_unix "$rest"
      ;;
    *) dos_fail "a command this shell does not know: $line" ;;
  esac
}

# dos_run FILE: the batch FILE (a host path), line by line; GOTO looks for
# its label from the top, by the label's first 8 letters in any case.
dos_run() {
  local lines=() i=0 line to label steps=0
  mapfile -t lines < <(tr -d '\r' <"$1")
  while [ "$i" -lt "${#lines[@]}" ]; do
    steps=$((steps + 1))
    [ "$steps" -le 1000 ] || dos_fail "$1 runs in a loop"
    line=${lines[$i]}
    i=$((i + 1))
    line=${line#"${line%%[! ]*}"}
    line=${line#@}
    case $line in '' | :*) continue ;; esac
    line=$(dos_expand "$line")
    # Both shells open the file of a redirection before they run the line,
    # an IF that does not hold included.
    to=""
    if [[ $line =~ ^(.*[^\>])(\>\>?)\ *([^ \>]+)\ *$ ]]; then
      line=${BASH_REMATCH[1]}
      to=$(dos_target "${BASH_REMATCH[3]}") || dos_fail "no directory for ${BASH_REMATCH[3]}"
      if [ "${BASH_REMATCH[2]}" = '>' ]; then : >"$to"; else : >>"$to"; fi
    fi
    dos_goto=""
    dos_command "$line" "$to"
    if [ -n "$dos_goto" ]; then
      label=${dos_goto:0:8}
      for i in "${!lines[@]}"; do
        line=$(tr a-z A-Z <<<"${lines[$i]# }")
        [[ $line == :* ]] && [ "${line:1:8}" = "$label" ] && break
        line=""
      done
      [ -n "$line" ] || dos_fail "label not found: $dos_goto"
      i=$((i + 1))
    fi
  done
}
