#!/usr/bin/env bash
# Installs the Debian packages a script of this repository needs, those of
# them that are missing, through apt-get as root or with sudo.
#
#   scripts/install-deps.sh build    building the door
#   scripts/install-deps.sh test     building it and running every test,
#                                    the Windows build under wine too
#   scripts/install-deps.sh render   building it and rendering bulletins
set -euo pipefail

build=(cmake ninja-build g++)
case ${1:-} in
  build) packages=("${build[@]}") ;;
  test)
    packages=("${build[@]}" pkg-config libgtest-dev libvterm-dev faketime util-linux tmux clang
      dpkg-dev groff-base lintian clang-format g++-mingw-w64-x86-64-posix wine64 unzip
      # The 32-bit Windows door and the wine that runs it.
      g++-mingw-w64-i686-posix wine32:i386
      # What the emulator groups' DOSBox-X and dosemu2 builds run on.
      libsdl2-2.0-0 libpng16-16 libasound2 libxrandr2
      libacl1 libbsd0 libmd0 libcap2 libelf1 libslang2 libb64-0d libjson-c5 libslirp0
      libsearpc1 libglib2.0-0 libffi8 libpcre2-8-0 libjansson4
      # What the file-system group makes and mounts.
      e2fsprogs dosfstools fusefat ntfs-3g fuse3 sshfs openssh-server openssh-client)
    ;;
  render) packages=("${build[@]}" ansilove) ;;
  *)
    echo "usage: $0 build|test|render" >&2
    exit 2
    ;;
esac

install() {
  local missing=() p sudo=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "missing packages and neither root nor sudo: ${missing[*]}" >&2
      exit 1
    }
    sudo=(sudo)
  fi
  # A package of another architecture (wine32:i386) is found once dpkg
  # takes that architecture, before the lists are fetched.
  for p in "${missing[@]}"; do
    if [[ $p == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p#*:}"; then
      "${sudo[@]}" dpkg --add-architecture "${p#*:}"
    fi
  done
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

install "${packages[@]}"
if [ "$1" = test ]; then
  # libFuzzer and the sanitizer runtimes of the release's own clang.
  install "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
