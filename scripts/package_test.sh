#!/usr/bin/env bash
# Builds the Debian package and checks it: its contents and dependencies,
# Debian's own checks (lintian), then an install, a run and a removal by
# dpkg in a scratch root, which leave the machine's own package database
# untouched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-package"

fail() { echo "package test: $*" >&2; exit 1; }
scratch=$(mktemp -d -t natalbox-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >"$scratch/build.log" || { cat "$scratch/build.log"; fail "build failed"; }
rm -f "$build"/natalbox_*.deb
(cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(echo "$build"/natalbox_*_*.deb)
[ -f "$deb" ] || fail "no package was built"

# What the package holds: the program, its manual page, the sysop's manual,
# the copyright, the changelog and the wrapper for an emulator's DOS BBS,
# nothing else.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}')
[ "$files" = "./usr/bin/natalbox
./usr/share/doc/natalbox/NATALBOX.DOC
./usr/share/doc/natalbox/changelog.gz
./usr/share/doc/natalbox/copyright
./usr/share/doc/natalbox/examples/natalbox-door
./usr/share/man/man1/natalbox.1.gz" ] || fail "unexpected contents: $files"
zcat <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/natalbox.1.gz) |
  groff -man -ww -z 2>"$scratch/groff" || true
[ ! -s "$scratch/groff" ] || fail "manual page warnings: $(cat "$scratch/groff")"

# glibc is the one dependency, at a version that has every symbol version
# the program asks for.
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" =~ ^libc6\ \(\>=\ ([0-9.]+)\)$ ]] || fail "Depends is '$depends'"
declared=${BASH_REMATCH[1]}
dpkg-deb -x "$deb" "$scratch/unpacked"
needed=$(objdump -T "$scratch/unpacked/usr/bin/natalbox" | grep -o 'GLIBC_[0-9.]*' |
  sed 's/GLIBC_//' | sort -V | tail -1)
dpkg --compare-versions "$declared" ge "$needed" ||
  fail "Depends names libc6 $declared, the program needs $needed"
# glibc alone: libc.so.6 and, where the program names it, the dynamic
# loader, whose name differs from one architecture to the next.
program="$scratch/unpacked/usr/bin/natalbox"
loader=$(readelf -l "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p')
[ -n "$loader" ] || fail "the program names no dynamic loader"
libs=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | xargs)
other=$(echo "$libs" | tr ' ' '\n' | { grep -vxF -e libc.so.6 -e "$(basename "$loader")" || true; } | xargs)
[[ " $libs " == *" libc.so.6 "* && -z "$other" ]] || fail "links against: $libs"

# Debian's checks: no error and no warning; what is only information is shown.
# lintian leaves its own scratch files in TMPDIR: this one goes with ours.
mkdir "$scratch/tmp"
TMPDIR=$scratch/tmp lintian --info --display-info --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian")"
grep -v '^N:' "$scratch/lintian" | grep -v 'root privileges' | sed 's/^/lintian: /' || true

# A scratch root with its own dpkg database, in which libc6 stands as the
# host has it so that the dependency is met as on a real system. The
# package has no maintainer scripts, so nothing runs inside the root.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
libc6="libc6:$(dpkg --print-architecture)"
dpkg-query -s "$libc6" >"$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/info/$libc6.list"
touch "$root/var/lib/dpkg/available"
host_db=$(md5sum /var/lib/dpkg/status)
run_dpkg() { dpkg --root="$root" --force-not-root --log=/dev/null "$@"; }

run_dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || fail "install failed: $(cat "$scratch/dpkg.log")"
[ "$(dpkg-query --root="$root" -W -f='${Status}' natalbox)" = "install ok installed" ] ||
  fail "not installed after dpkg -i"
[ -x "$root/usr/bin/natalbox" ] || fail "no program in usr/bin"
[ -f "$root/usr/share/man/man1/natalbox.1.gz" ] || fail "no manual page"
[ -f "$root/usr/share/doc/natalbox/NATALBOX.DOC" ] || fail "no NATALBOX.DOC"

# The installed program runs: with no argument it shows its screen and
# ends with status 0 (two beeps, half a second).
status=0
(cd "$scratch" && setsid -w "$root/usr/bin/natalbox" >/dev/null 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"

run_dpkg -r natalbox >"$scratch/dpkg.log" 2>&1 || fail "removal failed: $(cat "$scratch/dpkg.log")"
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after removal: $left"
[ "$(dpkg-query --root="$root" -W -f='${Status}' natalbox 2>/dev/null)" != "install ok installed" ] ||
  fail "still installed after dpkg -r"
[ "$(md5sum /var/lib/dpkg/status)" = "$host_db" ] || fail "the host's dpkg database changed"

echo "package test: $(basename "$deb") (Depends: $depends) installs, runs and removes cleanly"
