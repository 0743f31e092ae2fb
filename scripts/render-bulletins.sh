#!/usr/bin/env bash
# Renders what the caller sees of the two bulletins the door writes for the
# sample caller (scripts/sample.sh) to PNG pictures with ansilove:
# docs/sfbday-bbs.png and docs/sfbday-clr.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" render
scratch=$(mktemp -d -t natalbox-render-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
bash "$top/scripts/sample.sh" "$scratch/bbs" >/dev/null
mkdir -p "$top/docs"
for form in BBS clr; do
  # Ctrl-B, Ctrl-C, Ctrl-E, Ctrl-L and Ctrl-P are for the BBS that shows the
  # bulletin, which acts on them and draws nothing for them.
  tr -d '\002\003\005\014\020' <"$scratch/bbs/display/sfbday.$form" >"$scratch/sfbday.$form.ans"
  out="$top/docs/sfbday-${form,,}.png"
  ansilove -q -t ans -c 80 -o "$out" "$scratch/sfbday.$form.ans" >/dev/null
  echo "rendered $out"
done
