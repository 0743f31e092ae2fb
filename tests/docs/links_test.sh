#!/usr/bin/env bash
# The links of the Markdown documents reach what they name: a file of the
# source tree, and a heading of the Markdown file a #part names.
# Usage: links_test.sh SOURCE_DIR DOCUMENT...
set -euo pipefail
top=$1
shift
failed=0

# The anchors of a Markdown file's headings, as the hosting site makes them:
# lower case, blanks as hyphens, other punctuation dropped.
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

for document in "$@"; do
  dir=$(dirname "$top/$document")
  links=$(grep -o '\](\([^)]*\))' "$top/$document" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*://' || true)
  [ -n "$links" ] || { echo "$document: no links found" >&2; failed=1; }
  while IFS= read -r link; do
    [ -n "$link" ] || continue
    path=${link%%#*}
    target=$top/$document
    [ -z "$path" ] || target=$dir/$path
    [ -e "$target" ] || { echo "$document: no such file: $link" >&2; failed=1; continue; }
    if [[ $link == *'#'* ]]; then
      anchors "$target" | grep -qxF -- "${link#*#}" || { echo "$document: no such heading: $link" >&2; failed=1; }
    fi
  done <<<"$links"
done
exit $failed
