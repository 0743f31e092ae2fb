#!/usr/bin/env bash
# Every include of the program's sources runs down the layers: a file may
# include its own folder and the folders of lower layers, never a folder of
# its own layer or above. Test files and the test doubles may include all.
# Usage: include_layers.sh SOURCE_DIR
set -euo pipefail
src="$1/src"
# The layers from the bottom up; folders on one line share a layer.
layers=(
  "base"
  "host"
  "support"
  "config bulletin"
  "door"
  "program"
)
declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

failed=0
while IFS= read -r file; do
  rel=${file#"$src/"}
  case "$rel" in
    *_test.cc | testing/*) continue ;;
  esac
  if [[ $rel == */* ]]; then
    from=${rel%%/*}
    if [[ -z ${rank[$from]+set} ]]; then
      echo "$rel: folder '$from' is in no layer" >&2
      failed=1
      continue
    fi
    from_rank=${rank[$from]}
  else
    from=""  # main.cc stands on everything
    from_rank=${#layers[@]}
  fi
  while IFS= read -r line; do
    target=$(sed -E 's/^#include "([^"]*)".*/\1/' <<<"$line")
    [[ $target == */* ]] || continue
    to=${target%%/*}
    [[ $to == "$from" ]] && continue
    if [[ -z ${rank[$to]+set} ]]; then
      echo "$rel: includes $target, outside every layer" >&2
      failed=1
    elif ((rank[$to] >= from_rank)); then
      echo "$rel: includes $target, which is not below it" >&2
      failed=1
    fi
  done < <(grep -E '^#include "' "$file" || true)
done < <(find "$src" -name '*.h' -o -name '*.cc' | sort)

if ((failed)); then
  printf "the layers, bottom up:" >&2; printf " [%s]" "${layers[@]}" >&2; echo >&2
  exit 1
fi
echo "every include runs down the layers"
