# Sourced by the scripts that lay BBS trees in a wine prefix's drive C.
# own_scratch NAME: $scratch, a directory removed at exit with the trees
# laid in $WINEPREFIX/drive_c/SF. Without a WINEPREFIX it also holds a
# prefix of its own and wine's TMPDIR (wine leaves its server's directory
# there), both gone with it.
own_scratch() {
  scratch=$(mktemp -d -t "natalbox-$1-XXXXXX")
  if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$scratch/prefix TMPDIR=$scratch/tmp
    mkdir "$WINEPREFIX" "$TMPDIR"
    trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
  else
    trap 'rm -rf "$scratch" "$WINEPREFIX/drive_c/SF"' EXIT
  fi
}
