#!/usr/bin/env bash
# The program carries no demangler, and its own terminate handler still
# says why it ends.
#   terminate_handler_test.sh NATALBOX THROWER
set -uo pipefail
natalbox=$1
thrower=$2
failed=0
# Read whole before it is searched: grep -q leaving early would end nm
# with SIGPIPE, which pipefail takes for the pipeline's status.
symbols=$(nm "$natalbox")
if grep -q __cxa_demangle <<<"$symbols"; then
  echo "natalbox links the demangler" >&2
  failed=1
fi
# What it says goes to standard error alone: standard output is the door's
# screen and a runtime error's line.
expect() {
  local kind=$1 expected=$2 said out status
  said=$("$thrower" "$kind" 2>&1 >/dev/null)
  status=$?
  out=$("$thrower" "$kind" 2>/dev/null)
  if [ "$said" != "$expected" ] || [ -n "$out" ] || [ "$status" -ne 134 ]; then
    printf '%s: status %s, said on standard error:\n%s\non standard output:\n%s\n' \
      "$kind" "$status" "$said" "$out" >&2
    failed=1
  fi
}
expect none "terminate called without an active exception"
expect std "terminate called after throwing an exception
  what():  the reason"
expect int "terminate called after throwing an exception"
exit $failed
