#!/usr/bin/env bash
# The door's promise on each file system a BBS keeps its files on, made and
# mounted here, as root, under the group's own scratch directory: ext4 with
# whole-second times, tmpfs, FAT and NTFS through FUSE, and a share through
# sshfs from an sshd of the group's own, mounted twice as two machines see
# it. Everything is unmounted, stopped and removed at the end, after a
# failure too. One the machine cannot make is skipped with the reason.
# Usage: file_systems_test.sh FILE_SYSTEMS_TEST
set -uo pipefail
test_binary=$1
failures=0
ran=0

scratch=$(mktemp -d -t natalbox-fs-XXXXXX)
mounts=()
daemons=()  # of the FUSE mounts, in the foreground
sshd_pid=""
made_privsep=""
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    # A hung FUSE driver would hold a plain unmount for ever.
    timeout 10 umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
  done
  # A driver that hung does not end with its mount.
  for i in "${daemons[@]}"; do
    kill -0 "$i" 2>/dev/null && sleep 1
    kill -9 "$i" 2>/dev/null
    wait "$i"
  done
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid"
    wait "$sshd_pid"
  fi
  [ -z "$made_privsep" ] || rmdir /run/sshd
  # Never into a mount that would not go.
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT

skip() { echo "$1: skipped, $2"; }
# The first of the tools that is not installed, none when all are.
missing_tool() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || PATH=$PATH:/usr/sbin:/sbin command -v "$t" >/dev/null ||
      {
        echo "$t"
        return
      }
  done
}
# Why a file system needing root, FUSE or loop devices and TOOLS cannot be
# made here; empty when it can.
unavailable() {
  local needs=$1 tool
  shift
  [ "$(id -u)" -eq 0 ] || {
    echo "needs root to mount"
    return
  }
  case $needs in
    *loop*) [ -e /dev/loop-control ] || {
      echo "no loop devices (/dev/loop-control)"
      return
    } ;;
  esac
  case $needs in
    *fuse*) [ -e /dev/fuse ] || {
      echo "no FUSE (/dev/fuse)"
      return
    } ;;
  esac
  tool=$(missing_tool "$@")
  [ -z "$tool" ] || echo "no $tool installed"
}

# Runs the matrix on DIR, the file system NAME; PEER is DIR through a
# second mount. A FUSE driver that hangs holds the test's file operations
# until it is stopped: after a minute the drivers of the group go, and the
# file system fails.
run_matrix() {
  local name=$1 dir=$2 peer=${3:-} pid state d
  echo "$name: $(findmnt -n -o FSTYPE,OPTIONS --target "$dir")"
  ran=$((ran + 1))
  NATALBOX_FS_ROOT=$dir NATALBOX_FS_KIND=$name NATALBOX_FS_PEER=$peer \
    "$test_binary" --gtest_brief=1 &
  pid=$!
  for _ in $(seq 600); do
    state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) || break
    [ "$state" != Z ] || break
    sleep 0.1
  done
  if [ "$state" != Z ] && [ -e "/proc/$pid" ]; then
    echo "FAIL: $name: the tests did not end within a minute; the FUSE drivers are stopped" >&2
    for d in "${daemons[@]}"; do kill -9 "$d" 2>/dev/null; done
    kill -9 "$pid"
  fi
  wait "$pid" || {
    echo "FAIL: $name" >&2
    failures=$((failures + 1))
  }
}
# Runs a step quietly; on failure tells what it said and gives its status.
quiet() {
  local out status=0
  out=$("$@" 2>&1) || status=$?
  [ "$status" -eq 0 ] || echo "FAIL: $* ($status): $out" >&2
  return "$status"
}
mounted() {
  mounts+=("$1")
}
# A FUSE driver run in the foreground in the background, COMMAND... mounting
# DIR, so that the end can stop it; waits until DIR is mounted.
fuse_mount() {
  local dir=$1
  shift
  "$@" >"$dir.log" 2>&1 &
  daemons+=($!)
  for _ in $(seq 100); do
    mountpoint -q "$dir" && mounted "$dir" && return 0
    kill -0 "${daemons[-1]}" 2>/dev/null || break
    sleep 0.05
  done
  echo "FAIL: $* did not mount: $(cat "$dir.log")" >&2
  return 1
}

# ext4 of 128-byte inodes, which keep whole seconds.
why=$(unavailable loop mkfs.ext4 mount)
if [ -n "$why" ]; then skip ext4 "$why"; else
  mkdir "$scratch/ext4"
  if quiet truncate -s 64M "$scratch/ext4.img" && quiet mkfs.ext4 -q -F -I 128 "$scratch/ext4.img" &&
    quiet mount -o loop "$scratch/ext4.img" "$scratch/ext4"; then
    mounted "$scratch/ext4"
    run_matrix ext4 "$scratch/ext4"
  else failures=$((failures + 1)); fi
fi

why=$(unavailable none mount)
if [ -n "$why" ]; then skip tmpfs "$why"; else
  mkdir "$scratch/tmpfs"
  if quiet mount -t tmpfs -o size=64m tmpfs "$scratch/tmpfs"; then
    mounted "$scratch/tmpfs"
    run_matrix tmpfs "$scratch/tmpfs"
  else failures=$((failures + 1)); fi
fi

# Whether a file in DIR can be replaced by a rename three times over, within
# ten seconds: fusefat 0.1 hangs at the third, answering nothing. The
# drivers are stopped when it does not.
replaces_thrice() {
  local dir=$1 pid state
  (
    for i in 1 2 3; do
      echo "$i" >"$dir/.new" && mv "$dir/.new" "$dir/LIST.DAT" && echo "old $i" >"$dir/LIST.DAT" || exit 1
    done
    rm "$dir/LIST.DAT"
  ) &
  pid=$!
  for _ in $(seq 100); do
    state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) || break
    [ "$state" != Z ] || break
    sleep 0.1
  done
  if [ "$state" != Z ] && [ -e "/proc/$pid" ]; then
    for state in "${daemons[@]}"; do kill -9 "$state" 2>/dev/null; done
  fi
  wait "$pid"
}

# FAT as a machine without the kernel's vfat mounts it.
why=$(unavailable fuse mkfs.vfat fusefat)
if [ -n "$why" ]; then skip fat "$why"; else
  mkdir "$scratch/fat"
  if quiet truncate -s 8M "$scratch/fat.img" && quiet mkfs.vfat "$scratch/fat.img" &&
    fuse_mount "$scratch/fat" fusefat -f -s -o rw+ "$scratch/fat.img" "$scratch/fat"; then
    if replaces_thrice "$scratch/fat"; then
      run_matrix fat "$scratch/fat"
    else
      skip fat "its driver hangs at the third replacement of one file by a rename, which door runs make"
    fi
  else failures=$((failures + 1)); fi
fi

why=$(unavailable fuse mkfs.ntfs ntfs-3g)
if [ -n "$why" ]; then skip ntfs "$why"; else
  mkdir "$scratch/ntfs"
  if quiet truncate -s 64M "$scratch/ntfs.img" && quiet mkfs.ntfs -F -q "$scratch/ntfs.img" &&
    fuse_mount "$scratch/ntfs" ntfs-3g -o no_detach "$scratch/ntfs.img" "$scratch/ntfs"; then
    run_matrix ntfs "$scratch/ntfs"
  else failures=$((failures + 1)); fi
fi

# An sshd of the group's own on loopback, its host key and the client's in
# scratch; the share is mounted twice, as two machines would.
start_sshd() {
  local s=$scratch/ssh port try
  mkdir "$s" "$s/share" "$scratch/sshfs" "$scratch/sshfs-peer"
  quiet ssh-keygen -q -t ed25519 -N '' -f "$s/host_key" || return 1
  quiet ssh-keygen -q -t ed25519 -N '' -f "$s/client_key" || return 1
  cp "$s/client_key.pub" "$s/authorized_keys"
  # sshd will not start without its privilege separation directory.
  if [ ! -d /run/sshd ]; then
    mkdir -m 755 /run/sshd && made_privsep=1
  fi
  for try in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    cat >"$s/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $s/host_key
AuthorizedKeysFile $s/authorized_keys
PidFile none
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
Subsystem sftp internal-sftp
CONFIG
    "$(PATH=$PATH:/usr/sbin command -v sshd)" -f "$s/sshd_config" -D -e 2>"$s/sshd.log" &
    sshd_pid=$!
    for _ in $(seq 50); do
      grep -q 'Server listening' "$s/sshd.log" && break
      kill -0 "$sshd_pid" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q 'Server listening' "$s/sshd.log"; then
      echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$s/host_key.pub")" >"$s/known_hosts"
      cat >"$s/ssh_config" <<CONFIG
Host 127.0.0.1
  Port $port
  IdentityFile $s/client_key
  UserKnownHostsFile $s/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
CONFIG
      return 0
    fi
    kill "$sshd_pid" 2>/dev/null
    wait "$sshd_pid"
    sshd_pid=""
  done
  echo "FAIL: sshd did not start: $(cat "$s/sshd.log")" >&2
  return 1
}
why=$(unavailable fuse sshd ssh ssh-keygen sshfs)
if [ -n "$why" ]; then skip sshfs "$why"; else
  share=root@127.0.0.1:$scratch/ssh/share
  if start_sshd && fuse_mount "$scratch/sshfs" sshfs -f -F "$scratch/ssh/ssh_config" "$share" "$scratch/sshfs" &&
    fuse_mount "$scratch/sshfs-peer" sshfs -f -F "$scratch/ssh/ssh_config" "$share" "$scratch/sshfs-peer"; then
    run_matrix sshfs "$scratch/sshfs" "$scratch/sshfs-peer"
  else failures=$((failures + 1)); fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures file systems failed" >&2
  exit 1
fi
[ "$ran" -gt 0 ] || exit 77
echo "all file systems passed"
