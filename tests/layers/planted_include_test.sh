#!/usr/bin/env bash
# The layer check must refuse an include that runs up or sideways, in every
# form an include can take, a Windows header outside host/win, and a header
# of one host (host/linux, host/win) outside its folder: plant each in a
# copy of the sources and expect the check to fail on it, naming it. What
# the host layer may do, each host in its own folder, it must let pass.
# Usage: planted_include_test.sh SOURCE_DIR
set -euo pipefail
top="$1"
check="$top/tests/layers/include_layers.sh"
scratch=$(mktemp -d -t natalbox-layers-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

bash "$check" "$top" >/dev/null

cp -r "$top/src" "$scratch/src"
# Adds `line` to `into` in the copy, a file made when it is not there; the
# copy is put back as it was by unplant.
plant() {
  planted=$scratch/src/$1
  if [ -e "$planted" ]; then cp "$planted" "$scratch/kept"; else rm -f "$scratch/kept"; fi
  mkdir -p "$(dirname "$planted")"
  printf '%s\n' "$2" >>"$planted"
}
unplant() {
  if [ -e "$scratch/kept" ]; then mv "$scratch/kept" "$planted"; else rm "$planted"; fi
}

# file to plant in | line planted | the include the refusal names.
refused=(
  "base/str255.h|#include \"host/file_system.h\"|host/file_system.h"
  "host/clock.h|#include \"program/program.h\"|program/program.h"
  "bulletin/bulletins.h|#include \"config/config_file.h\"|config/config_file.h"
  "support/console.h|#include \"testing/fake_console.h\"|testing/fake_console.h"
  "base/digits.h|#include <host/clock.h>|host/clock.h"
  "support/console.cc|  #include \"door/callers_log.h\"|door/callers_log.h"
  "config/config_file.cc|# include \"door/gift_list.h\"|door/gift_list.h"
  "door/gift_list.cc|"$'\t'"#"$'\t'"include <program/logo.h>|program/logo.h"
  "support/console.h|#include <windows.h>|windows.h"
  "door/run_driver.cc|#include <Windows.h>|Windows.h"
  "base/str255.cc|#include <winsock2.h>|winsock2.h"
  "main.cc|  #  include <io.h>|io.h"
  "program/program.cc|#include NATALBOX_HEADER|NATALBOX_HEADER"
  "support/std_output.cc|#include <conio.h>|conio.h"
  "host/win/terminal.cc|#include \"support/console.h\"|support/console.h"
  "door/run_driver.cc|#include \"host/win/win_error.h\"|host/win/win_error.h"
  "host/linux/terminal.cc|#include \"host/win/console_keys.h\"|host/win/console_keys.h"
  "host/win_host.h|#include \"host/win/wide_path.h\"|host/win/wide_path.h"
  "host/linux/terminal.cc|#include <io.h>|io.h"
  "host/shared/cp437.cc|#include <windows.h>|windows.h"
  "door/run_driver.cc|#include \"host/linux/path_resolver.h\"|host/linux/path_resolver.h"
  "host/file_system.h|#include \"host/linux/path_resolver.h\"|host/linux/path_resolver.h"
  "support/text_file.h|#include \"host/linux/host_file_system.h\"|host/linux/host_file_system.h"
  "host/shared/cp437.cc|#include \"host/linux/system_call.h\"|host/linux/system_call.h"
  "host/win/signals.cc|#include \"host/linux/system_call.h\"|host/linux/system_call.h"
  "door/run_driver.cc|#include \"host/host_file_system.h\"|host/host_file_system.h"
)
# file to plant in | line planted: the host's own, to be let pass.
allowed=(
  "host/win/terminal.cc|#include <windows.h>"
  "host/win/terminal.cc|#include \"host/file_system.h\""
  "host/win/terminal.cc|#include \"host/shared/key_decoder.h\""
  "host/win/file_system.cc|#include \"host/win/wide_path.h\""
  "host/win/new_unit.h|#include <WinBase.h>"
  "host/linux/file_system.cc|#include \"host/linux/path_resolver.h\""
  "host/shared/new_unit.h|#include \"host/shared/cp437.h\""
  "host/host_file_system.h|#include \"host/win/host_file_system.h\""
  "main.cc|#include \"host/host_file_system.h\""
  "support/console.cc|#include <sys/stat.h>"
)
failed=0
for entry in "${refused[@]}"; do
  IFS='|' read -r into line named <<<"$entry"
  plant "$into" "$line"
  if out=$(bash "$check" "$scratch" 2>&1); then
    echo "not refused: $(printf '%q' "$line") planted in $into" >&2
    failed=1
  elif ! grep -qF "$into: includes $named," <<<"$out"; then
    echo "refused without naming the include planted in $into:" >&2
    echo "$out" >&2
    failed=1
  fi
  unplant
done
for entry in "${allowed[@]}"; do
  IFS='|' read -r into line <<<"$entry"
  plant "$into" "$line"
  if ! out=$(bash "$check" "$scratch" 2>&1); then
    echo "refused: $(printf '%q' "$line") planted in $into:" >&2
    echo "$out" >&2
    failed=1
  fi
  unplant
done
exit "$failed"
