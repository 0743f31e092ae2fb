#!/usr/bin/env bash
# Times whole door runs side by side with bench/baseline.c, a minimal C
# program that reads the same files as the door's normal path: wall time
# (hyperfine, or a loop where it is missing) and instructions counted by
# callgrind, which repeat exactly from run to run.
#
#   scripts/bench.sh [RUNS]     RUNS timed runs per case, 50 by default
#
# The runs have no controlling terminal (setsid), as when the BBS starts the
# door without a local console; instructions are also counted with the door
# drawing on a pseudo-terminal, and for the editor's start to its first
# frame (Esc typed once it is up). Wall times include what the door syncs to
# disk on the served path. Every figure is taken twice: in the environment
# the script runs in, and in a small fixed one (env -i with PATH, HOME, LANG
# and TERM alone), where glibc's start-up costs the same on every machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-50}
build="$top/build-bench"

for tool in valgrind hyperfine; do
  if ! command -v "$tool" >/dev/null && [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$tool" >/dev/null || true
  fi
done
command -v valgrind >/dev/null || { echo "bench: valgrind is needed" >&2; exit 1; }

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target natalbox >/dev/null
cc -O2 -o "$build/baseline" "$top/bench/baseline.c"
door="$build/natalbox"
baseline="$build/baseline"

w=$(mktemp -d /tmp/natalbox-bench-XXXXXX)
trap 'rm -rf "$w"' EXIT

# A BBS tree from the sample: drop files in node1, CALLERS.LOG in work, the
# bulletins into display, the door's own files in door (its directory).
# $2 is the caller's birth month and day.
make_tree() {
  mkdir -p "$1"
  cp -r "$top/sample/." "$1"
  mkdir -p "$1/door" "$1/display"
  sed -i "32s/^[0-9][0-9]-[0-9][0-9]/$2/" "$1/node1/DOOR.SYS"
  printf '%s\r\n%s\r\n30\r\nY\r\n5\r\n' "$1/work" "$1/display" >"$1/door/natalbox.cfg"
}
today=$(date +%m-%d)
not_today=01-01
[ "$today" != 01-01 ] || not_today=01-02

make_tree "$w/normal" "$not_today"
make_tree "$w/editor" "$not_today"
(cd "$w/normal/door" && setsid -w "$door" "$w/normal/node1" >/dev/null)  # creates natalbox.dat
make_tree "$w/huge" "$not_today"
cp "$w/normal/door/natalbox.dat" "$w/huge/door/"
truncate -s 1G "$w/huge/node1/DOOR.SYS"  # a sparse tail after line 51
make_tree "$w/template" "$today"
make_tree "$w/served" "$today"
fresh_tree=$(printf 'rm -rf %q %q %q %q; cp -r %q %q %q %q' \
  "$w/served/node1" "$w/served/work" "$w/served/display" "$w/served/door/natalbox.dat" \
  "$w/template/node1" "$w/template/work" "$w/template/display" "$w/served/")
# A drop-file directory of 100,000 entries beside the drop files: what the
# door's lookups cost by the size of a directory.
make_tree "$w/crowded" "$not_today"
cp "$w/normal/door/natalbox.dat" "$w/crowded/door/"
(cd "$w/crowded/node1" && seq -f 'f%06g.txt' 1 100000 | xargs touch)
# And a door directory of 100,000 entries, which the run lists again under
# its lock: the normal path, and the served one on a fresh tree each run.
make_tree "$w/crowded_door" "$not_today"
cp "$w/normal/door/natalbox.dat" "$w/crowded_door/door/"
(cd "$w/crowded_door/door" && seq -f 'f%06g.txt' 1 100000 | xargs touch)
make_tree "$w/crowded_served" "$today"
(cd "$w/crowded_served/door" && seq -f 'f%06g.txt' 1 100000 | xargs touch)
fresh_crowded=$(printf 'rm -rf %q %q %q %q; cp -r %q %q %q %q' \
  "$w/crowded_served/node1" "$w/crowded_served/work" "$w/crowded_served/display" \
  "$w/crowded_served/door/natalbox.dat" \
  "$w/template/node1" "$w/template/work" "$w/template/display" "$w/crowded_served/")
for size in 1K 1G; do
  make_tree "$w/log$size" "$today"
  head -c 1024 /dev/zero | tr '\0' 'x' | fold -w 62 | sed 's/$/\r/' | head -c 1024 >"$w/log$size/work/CALLERS.LOG"
  truncate -s "$size" "$w/log$size/work/CALLERS.LOG"  # 1G: sparse past the text
done
reset_log() { printf 'truncate -s %q %q; rm -f %q' "$2" "$w/$1/work/CALLERS.LOG" "$w/$1/door/natalbox.dat"; }

# Mean wall time in milliseconds: wall DIR PREPARE COMMAND...
wall() {
  local dir=$1 prepare=$2
  shift 2
  if command -v hyperfine >/dev/null; then
    local args=(-N --style none --warmup 3 --runs "$runs" --export-csv "$w/wall.csv")
    [ -z "$prepare" ] || args+=(--prepare "sh -c '$prepare'")
    local command="$*"
    [ ${#run_env[@]} -eq 0 ] || command="${run_env[*]} $command"
    (cd "$dir" && setsid -w hyperfine "${args[@]}" -- "$command" >/dev/null 2>"$w/hyperfine.log") ||
      { cat "$w/hyperfine.log" >&2; exit 1; }
    awk -F, 'NR == 2 { printf "%.3f\n", $2 * 1e3 }' "$w/wall.csv"
  else
    local total=0 i start
    for ((i = 0; i < runs; i++)); do
      [ -z "$prepare" ] || sh -c "$prepare"
      start=${EPOCHREALTIME/./}
      (cd "$dir" && setsid -w "${run_env[@]}" "$@" >/dev/null 2>&1)
      total=$((total + ${EPOCHREALTIME/./} - start))
    done
    awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.3f\n", t / n / 1e3 }'
  fi
}

# Instructions of one run: instructions OUT TERMINAL DIR PREPARE COMMAND...
# TERMINAL is "tty" to run on an 80 by 25 pseudo-terminal, "esc" the same
# with Esc typed once the program is up, "none" to run without one.
instructions() {
  local out=$1 terminal=$2 dir=$3 prepare=$4
  shift 4
  [ -z "$prepare" ] || sh -c "$prepare"
  local run=("${run_env[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" "$@")
  local on_tty="stty cols 80 rows 25; $(printf '%q ' "${run[@]}")"
  if [ "$terminal" = tty ]; then
    (cd "$dir" && script -qec "$on_tty" /dev/null </dev/null >/dev/null 2>&1)
  elif [ "$terminal" = esc ]; then
    (cd "$dir" && { sleep 2; printf '\033'; sleep 1; } | script -qec "$on_tty" /dev/null >/dev/null 2>&1)
  else
    (cd "$dir" && setsid -w "${run[@]}" >/dev/null 2>&1)
  fi
  sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# case-name DIR PREPARE COMMAND...: one row, ratios against the baseline's.
# The editor waits for its key: its start is counted on a terminal alone.
row() {
  local name=$1 dir=$2 prepare=$3
  shift 3
  local ms=- ir=- tty
  if [ "$slug" = editor ]; then
    tty=$(instructions "$w/cg.$env_name.$slug.tty" esc "$dir" "$prepare" "$@")
  else
    # The error screen's beep, 250 ms of tones, is all its wall time shows.
    [ "$slug" = error ] || ms=$(wall "$dir" "$prepare" "$@")
    ir=$(instructions "$w/cg.$env_name.$slug" none "$dir" "$prepare" "$@")
    tty=$(instructions "$w/cg.$env_name.$slug.tty" tty "$dir" "$prepare" "$@")
  fi
  : "${base_ms:=$ms}" "${base_ir:=$ir}" "${base_tty:=$tty}"
  printf '%-44s %9s %6s %13s %6s %13s %6s\n' "$name" "$ms" \
    "$([ "$ms" = - ] && echo - || ratio "$ms" "$base_ms")" "$ir" \
    "$([ "$ir" = - ] && echo - || ratio "$ir" "$base_ir")" \
    "$tty" "$(ratio "$tty" "$base_tty")"
  wall_ms[$slug]=$ms
  instr[$slug]=$ir
  instr_tty[$slug]=$tty
}

# All the cases in the environment `run_env` gives, as table ENV_NAME.
table() {
  declare -gA wall_ms instr instr_tty
  unset base_ms base_ir base_tty
  printf '%-44s %9s %6s %13s %6s %13s %6s\n' case "wall ms" ratio "instructions" ratio "on a tty" ratio
  slug=baseline row "minimal C program (bench/baseline.c)" "$w/normal/door" "" "$baseline" "$w/normal/node1"
  slug=normal row "normal path (not the caller's birthday)" "$w/normal/door" "" "$door" "$w/normal/node1"
  slug=huge row "  the same, DOOR.SYS with a 1 GiB tail" "$w/huge/door" "" "$door" "$w/huge/node1"
  slug=crowded row "  the same, 100,000 entries beside it" "$w/crowded/door" "" "$door" "$w/crowded/node1"
  slug=crowded_door row "  the same, 100,000 in the door directory" "$w/crowded_door/door" "" "$door" "$w/crowded_door/node1"
  slug=served row "served path (fresh tree each run)" "$w/served/door" "$fresh_tree" "$door" "$w/served/node1"
  slug=crowded_served row "  the same, 100,000 in the door directory" "$w/crowded_served/door" "$fresh_crowded" "$door" "$w/crowded_served/node1"
  slug=log1K row "served, CALLERS.LOG of 1 KiB" "$w/log1K/door" "$(reset_log log1K 1K)" "$door" "$w/log1K/node1"
  slug=log1G row "served, CALLERS.LOG of 1 GiB (sparse)" "$w/log1G/door" "$(reset_log log1G 1G)" "$door" "$w/log1G/node1"
  slug=error row "error screen (no DOOR.SYS, 1 beep)" "$w/normal/door" "" "$door" "$w/missing"
  slug=editor row "editor (/C), its start to the first frame" "$w/editor/door" "" "$door" /C
  echo
  echo "normal path: $(ratio "${instr[normal]}" "${instr[baseline]}") times the minimal C program's instructions, $(ratio "${instr_tty[normal]}" "${instr_tty[baseline]}") on a terminal; the editor's start $(ratio "${instr_tty[editor]}" "${instr_tty[baseline]}")"
  echo "DOOR.SYS with a 1 GiB tail: $(ratio "${instr[huge]}" "${instr[normal]}") times the instructions, $(ratio "${wall_ms[huge]}" "${wall_ms[normal]}") times the wall time of a short one"
  echo "100,000 entries in the drop-file directory: $((instr[crowded] - instr[normal])) instructions more, $(ratio "${wall_ms[crowded]}" "${wall_ms[normal]}") times the wall time"
  echo "100,000 entries in the door directory: $((instr[crowded_door] - instr[normal])) instructions more on the normal path, $((instr[crowded_served] - instr[served])) on the served path"
  echo "CALLERS.LOG of 1 GiB: $(ratio "${instr[log1G]}" "${instr[log1K]}") times the instructions, $(ratio "${wall_ms[log1G]}" "${wall_ms[log1K]}") times the wall time of one of 1 KiB"
}

printf 'natalbox against bench/baseline.c: mean wall time of %s runs (%s), instructions by callgrind\n\n' \
  "$runs" "$(command -v hyperfine >/dev/null && echo hyperfine || echo a shell loop)"
echo "In this environment:"
env_name=full run_env=()
table
echo
echo "In the small fixed environment (env -i PATH HOME LANG TERM):"
env_name=small run_env=(env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 TERM=xterm-256color)
table
echo

# How often a run lists each directory (strace), served and not: a listing
# read to its end is the call that gives 0, however many calls read it.
if command -v strace >/dev/null; then
  for c in normal served crowded_served; do
    [ "$c" != served ] || sh -c "$fresh_tree"
    [ "$c" != crowded_served ] || sh -c "$fresh_crowded"
    (cd "$w/$c/door" && strace -y -e trace=getdents64 "$door" "$w/$c/node1" 2>&1 >/dev/null) |
      sed -n 's/^getdents64([0-9]*<\([^>]*\)>, .*= 0$/\1/p' | sort | uniq -c |
      awk -v c="$c" '{ n++; if ($1 > 1) more = more " " $2 " (" $1 " times)" }
        END { print c " path: " n " directories listed, " (more == "" ? "each once" : "more than once:" more) }'

  done
  echo
fi
# The costliest functions by their own instructions, paths made relative.
top_functions() {
  callgrind_annotate --inclusive=no "$1" |
    awk '/file:function/ { getline; on = 1; next } on && NF && n++ < 12' |
    sed "s#$top/##g; s# \[[^]]*\]\$##"
}
echo "Where the normal path's instructions go in the small environment, without a terminal:"
top_functions "$w/cg.small.normal"
echo
echo "and drawing on a terminal:"
top_functions "$w/cg.small.normal.tty"
echo
echo "and the editor's start:"
top_functions "$w/cg.small.editor.tty"
