#!/usr/bin/env bash
# Every include of the program's sources runs down the layers: a file may
# include its own folder and the folders of lower layers, never a folder of
# its own layer or above. Every form of include is read: quoted or in angle
# brackets (src is on the include path, so <door/x.h> is a project header),
# indented, with blanks after the '#'. Within the host, host/ holds the
# interfaces, host/shared the pure units both hosts use, and host/linux and
# host/win each host's own code: a host's headers are refused everywhere
# but in its own folder and in host/host_file_system.h, which only main.cc
# includes, and Windows' system headers everywhere but in host/win. Test
# files and the test doubles may include all.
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
windows_host=host/win/
# The one header that picks a host's own, for main.cc to wire.
host_wiring=host/host_file_system.h
# Windows' system headers, matched without regard to case.
windows_headers='^(windows|win[a-z0-9_]*|ws2[a-z0-9_]*|mswsock|[a-z]+api[a-z0-9_]*|io|conio|direct|process|share|tchar|shlobj|shellapi|shlwapi|objbase|ole2|nt[a-z]*)\.h$'
include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*(.*)$'

failed=0
refuse() {
  echo "$1" >&2
  failed=1
}

while IFS= read -r file; do
  rel=${file#"$src/"}
  case "$rel" in
    *_test.cc | testing/*) continue ;;
  esac
  if [[ $rel == */* ]]; then
    from=${rel%%/*}
    if [[ -z ${rank[$from]+set} ]]; then
      refuse "$rel: folder '$from' is in no layer"
      continue
    fi
    from_rank=${rank[$from]}
  else
    from=""  # main.cc stands on everything
    from_rank=${#layers[@]}
  fi
  while IFS= read -r line; do
    [[ $line =~ $include_line ]]
    spelt=${BASH_REMATCH[1]}
    if [[ $spelt =~ ^\"([^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}
    elif [[ $spelt =~ ^\<([^\>]*)\> ]]; then
      target=${BASH_REMATCH[1]}
      if [[ ${target,,} =~ $windows_headers && $rel != "$windows_host"* ]]; then
        refuse "$rel: includes $target, a Windows header outside host/win"
        continue
      fi
      # A system header, unless it names a folder of the sources.
      [[ $target == */* && -d $src/${target%%/*} ]] || continue
    else
      refuse "$rel: includes $spelt, which names no header the check can read"
      continue
    fi
    [[ $target == */* ]] || continue
    if [[ $target =~ ^host/(linux|win)/ ]]; then
      own=${BASH_REMATCH[0]}
      if [[ $rel != "$own"* && $rel != "$host_wiring" ]]; then
        refuse "$rel: includes $target, a header of one host outside $own"
        continue
      fi
    fi
    if [[ $target == "$host_wiring" && $rel != main.cc ]]; then
      refuse "$rel: includes $target, the host's own file system, outside main.cc"
      continue
    fi
    to=${target%%/*}
    [[ $to == "$from" ]] && continue
    if [[ -z ${rank[$to]+set} ]]; then
      refuse "$rel: includes $target, outside every layer"
    elif ((rank[$to] >= from_rank)); then
      refuse "$rel: includes $target, which is not below it"
    fi
  done < <(grep -E "$include_line" "$file" || true)
done < <(find "$src" -name '*.h' -o -name '*.cc' | sort)

if ((failed)); then
  printf "the layers, bottom up:" >&2; printf " [%s]" "${layers[@]}" >&2; echo >&2
  exit 1
fi
echo "every include runs down the layers"
