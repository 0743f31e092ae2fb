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
# drawing on a pseudo-terminal. Wall times include what the door syncs to
# disk on the served path.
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
(cd "$w/normal/door" && setsid -w "$door" "$w/normal/node1" >/dev/null)  # creates natalbox.dat
make_tree "$w/huge" "$not_today"
cp "$w/normal/door/natalbox.dat" "$w/huge/door/"
truncate -s 1G "$w/huge/node1/DOOR.SYS"  # a sparse tail after line 51
make_tree "$w/template" "$today"
make_tree "$w/served" "$today"
fresh_tree=$(printf 'rm -rf %q %q %q %q; cp -r %q %q %q %q' \
  "$w/served/node1" "$w/served/work" "$w/served/display" "$w/served/door/natalbox.dat" \
  "$w/template/node1" "$w/template/work" "$w/template/display" "$w/served/")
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
    (cd "$dir" && setsid -w hyperfine "${args[@]}" -- "$*" >/dev/null 2>"$w/hyperfine.log") ||
      { cat "$w/hyperfine.log" >&2; exit 1; }
    awk -F, 'NR == 2 { printf "%.3f\n", $2 * 1e3 }' "$w/wall.csv"
  else
    local total=0 i start
    for ((i = 0; i < runs; i++)); do
      [ -z "$prepare" ] || sh -c "$prepare"
      start=${EPOCHREALTIME/./}
      (cd "$dir" && setsid -w "$@" >/dev/null 2>&1)
      total=$((total + ${EPOCHREALTIME/./} - start))
    done
    awk -v t="$total" -v n="$runs" 'BEGIN { printf "%.3f\n", t / n / 1e3 }'
  fi
}

# Instructions of one run: instructions OUT TERMINAL DIR PREPARE COMMAND...
# TERMINAL is "tty" to run on a pseudo-terminal, "none" to run without one.
instructions() {
  local out=$1 terminal=$2 dir=$3 prepare=$4
  shift 4
  [ -z "$prepare" ] || sh -c "$prepare"
  local run=(valgrind --tool=callgrind --callgrind-out-file="$out" "$@")
  if [ "$terminal" = tty ]; then
    (cd "$dir" && script -qec "$(printf '%q ' "${run[@]}")" /dev/null >/dev/null 2>&1)
  else
    (cd "$dir" && setsid -w "${run[@]}" >/dev/null 2>&1)
  fi
  sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf 'natalbox against bench/baseline.c: mean wall time of %s runs (%s), instructions by callgrind\n\n' \
  "$runs" "$(command -v hyperfine >/dev/null && echo hyperfine || echo a shell loop)"
printf '%-44s %9s %6s %13s %6s %13s %6s\n' case "wall ms" ratio "instructions" ratio "on a tty" ratio

# case-name DIR PREPARE COMMAND...: one row, ratios against the baseline's.
row() {
  local name=$1 dir=$2 prepare=$3
  shift 3
  local ms ir tty
  if [ "$slug" = error ]; then
    ms=-  # the beep's 250 ms of tones is all one would see
  else
    ms=$(wall "$dir" "$prepare" "$@")
  fi
  ir=$(instructions "$w/cg.$slug" none "$dir" "$prepare" "$@")
  tty=$(instructions "$w/cg.$slug.tty" tty "$dir" "$prepare" "$@")
  : "${base_ms:=$ms}" "${base_ir:=$ir}" "${base_tty:=$tty}"
  printf '%-44s %9s %6s %13s %6s %13s %6s\n' "$name" "$ms" \
    "$([ "$ms" = - ] && echo - || ratio "$ms" "$base_ms")" "$ir" "$(ratio "$ir" "$base_ir")" \
    "$tty" "$(ratio "$tty" "$base_tty")"
  wall_ms[$slug]=$ms
  instr[$slug]=$ir
}
declare -A wall_ms instr

slug=baseline row "minimal C program (bench/baseline.c)" "$w/normal/door" "" "$baseline" "$w/normal/node1"
slug=normal row "normal path (not the caller's birthday)" "$w/normal/door" "" "$door" "$w/normal/node1"
slug=huge row "  the same, DOOR.SYS with a 1 GiB tail" "$w/huge/door" "" "$door" "$w/huge/node1"
slug=served row "served path (fresh tree each run)" "$w/served/door" "$fresh_tree" "$door" "$w/served/node1"
slug=log1K row "served, CALLERS.LOG of 1 KiB" "$w/log1K/door" "$(reset_log log1K 1K)" "$door" "$w/log1K/node1"
slug=log1G row "served, CALLERS.LOG of 1 GiB (sparse)" "$w/log1G/door" "$(reset_log log1G 1G)" "$door" "$w/log1G/node1"
slug=error row "error screen (no DOOR.SYS, 1 beep)" "$w/normal/door" "" "$door" "$w/missing"

echo
normal_ratio=$(ratio "${instr[normal]}" "${instr[baseline]}")
verdict=$(awk -v r="$normal_ratio" 'BEGIN { print (r <= 1.3 ? "within" : "over") }')
echo "normal path: $normal_ratio times the minimal C program's instructions, $verdict the target of 1.3"
echo "DOOR.SYS with a 1 GiB tail: $(ratio "${instr[huge]}" "${instr[normal]}") times the instructions, $(ratio "${wall_ms[huge]}" "${wall_ms[normal]}") times the wall time of a short one"
echo "CALLERS.LOG of 1 GiB: $(ratio "${instr[log1G]}" "${instr[log1K]}") times the instructions, $(ratio "${wall_ms[log1G]}" "${wall_ms[log1K]}") times the wall time of one of 1 KiB"
echo
# The costliest functions by their own instructions, paths made relative.
top_functions() {
  callgrind_annotate --inclusive=no "$1" |
    awk '/file:function/ { getline; on = 1; next } on && NF && n++ < 12' |
    sed "s#$top/##g; s# \[[^]]*\]\$##"
}
echo "Where the normal path's instructions go, without a terminal:"
top_functions "$w/cg.normal"
echo
echo "and drawing on a terminal:"
top_functions "$w/cg.normal.tty"
