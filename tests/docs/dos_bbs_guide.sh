# shellcheck shell=bash
# dos_bbs_guide SOURCE_DIR: NATALBOX.DOC's guide from a DOS BBS under an
# emulator, section 4 up to its part on Windows (whose lines are the
# Windows door's), without its CRs. Its lines indented five blanks are its
# command lines; guide_indent is that indent.
# shellcheck disable=SC2034  # read by the scripts that source this
guide_indent='     '
dos_bbs_guide() {
  tr -d '\r' <"$1/NATALBOX.DOC" | sed -n '/^ 4\. From a DOS BBS/,/^ 5\. /p' | sed '/^On Windows\./,$d'
}
