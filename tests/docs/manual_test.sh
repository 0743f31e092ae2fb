#!/usr/bin/env bash
# Checks NATALBOX.DOC and the manual page against the program itself.
#   manual_test.sh CHECK SOURCE_DIR
# error_codes   the site and operation codes both documents list are the
#               ones the program's table defines, wherever in src/ it lives
# plain_text    NATALBOX.DOC is ASCII with CR LF line ends, 79 columns
# screen_texts  the error screens NATALBOX.DOC quotes are the program's
# stdout_site   standard output's failures are reported as writes, at the
#               site and operation both documents give for them
set -euo pipefail
check=$1
top=$2
doc="$top/NATALBOX.DOC"
man="$top/man/natalbox.1"
failed=0
fail() { echo "$*" >&2; failed=1; }

# The codes of one namespace of the table: "site" or "op", one per line as
# four upper-case hex digits, in the order they are defined. Each layer
# names its own sites, so a namespace may stand in several headers.
table_codes() {
  local files
  files=$(grep -rlE --include='*.h' --include='*.cc' "^namespace $1 \{" "$top/src" | grep -v '_test\.cc$' | sort || true)
  [ -n "$files" ] || { echo "namespace $1: defined nowhere" >&2; exit 1; }
  local file
  for file in $files; do
    awk -v ns="$1" '
      $0 ~ "^namespace " ns " [{]" { on = 1; next }
      on && /^}/ { on = 0 }
      on && match($0, /k[A-Za-z0-9]+ *= *0x[0-9A-Fa-f]+/) {
        code = toupper(substr($0, RSTART, RLENGTH)); sub(/.*0X/, "", code)
        while (length(code) < 4) code = "0" code
        print code
      }' "$file"
  done
}

# Codes of a NATALBOX.DOC table: the rows under the heading that begins
# with $1, up to the first blank line. The awk programs that read through
# a pipe read it to its end: one that left early could end the writer with
# SIGPIPE, which pipefail would take for a failure.
doc_codes() {
  tr -d '\r' <"$doc" | awk -v head="$1" '
    index($0, head) == 1 { on = 1; next }
    on && /^$/ { on = 0 }
    on && match($0, /^  [0-9A-F][0-9A-F][0-9A-F][0-9A-F]  /) { print substr($0, 3, 4) }'
}

# Codes of a manual page subsection: the .B lines of its tagged paragraphs.
man_codes() {
  awk -v head=".SS \"$1" '
    index($0, head) == 1 { on = 1; next }
    on && /^\.S[SH] / { exit }
    on && /^\.B [0-9A-F][0-9A-F][0-9A-F][0-9A-F]$/ { print $2 }' "$man"
}

# The lines of NATALBOX.DOC that match a Perl pattern fail the check, as
# many as there are; the first three are shown. The matches are taken whole
# before any is shown, so that no pipe is cut short under pipefail.
bad_lines() {
  local found
  found=$(LC_ALL=C grep -naP "$2" "$doc") || [ $? -eq 1 ] || exit 2
  [ -z "$found" ] && return
  head -3 <<<"$found" | sed "s/^/$1: /" >&2
  failed=1
}

compare() {
  local what=$1 expected=$2 listed=$3 where=$4
  [ "$expected" = "$listed" ] ||
    fail "$what in $where differ from the program's table:" \
      "$(diff <(echo "$expected") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"
}

case $check in
  error_codes)
    for ns in site op; do
      codes=$(table_codes "$ns")
      [ -n "$codes" ] || { echo "namespace $ns: no codes found" >&2; exit 1; }
      dups=$(echo "$codes" | sort | uniq -d | xargs)
      [ -z "$dups" ] || fail "namespace $ns: codes given twice: $dups"
      codes=$(echo "$codes" | sort)
      if [ "$ns" = site ]; then doc_head="  SSSS  Step"; man_head="Sites"; else doc_head="  OOOO  Operation"; man_head="Operations"; fi
      compare "$ns codes" "$codes" "$(doc_codes "$doc_head" | sort)" NATALBOX.DOC
      compare "$ns codes" "$codes" "$(man_codes "$man_head" | sort)" man/natalbox.1
    done
    ;;
  plain_text)
    bad_lines "not printable ASCII" '[^\x20-\x7E\r]'
    bad_lines "no CR LF line end" '(^|[^\r])$'
    bad_lines "a CR inside a line" '\r(?!$)'
    [ "$(tail -c 2 "$doc" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the last line has no CR LF"
    tr -d '\r' <"$doc" | awk 'length > 79 { print "over 79 columns: " NR ": " $0; bad = 1 } END { exit bad }' >&2 ||
      failed=1
    ;;
  screen_texts)
    # The rows of each error screen, indented six blanks in the section on
    # the screens; in the sources they stand as C string literals.
    rows=$(tr -d '\r' <"$doc" | awk '/^The error screens\./ { on = 1; next }
      on && /^  The checks are made/ { on = 0 }
      on && /^      [^ ]/ { sub(/^ +/, ""); print }')
    [ "$(echo "$rows" | grep -c .)" -ge 8 ] || { echo "error screen rows not found: $rows" >&2; exit 1; }
    while IFS= read -r row; do
      literal=${row//\\/\\\\}
      grep -rqF --include='*.cc' --exclude='*_test.cc' "\"$literal" "$top/src" ||
        fail "not a text of the program: $row"
    done <<<"$rows"
    ;;
  stdout_site)
    # Every report of standard output the program makes, with its operation.
    uses=$(grep -rhoE --include='*.cc' --exclude='*_test.cc' 'site::kStdOut, *op::k[A-Za-z]+' "$top/src" | sed 's/.*op::/op::/' | sort -u)
    [ -n "$uses" ] || { echo "no report of standard output found" >&2; exit 1; }
    [ "$uses" = "op::kWrite" ] || fail "standard output is reported with: $(echo $uses)"
    tr -d '\r' <"$doc" | grep -q '^        --version (a failed write: 0100:0003)$' ||
      fail "NATALBOX.DOC does not give 0100:0003 for standard output"
    grep -q '^\.BR 0100:0003 )$' "$man" || fail "man/natalbox.1 does not give 0100:0003 for standard output"
    ;;
  *)
    echo "unknown check: $check" >&2
    exit 2
    ;;
esac
exit $failed
