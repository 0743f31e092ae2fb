/*
 * Defines C library calls under their own names, so that a program linked with this code reaches
 * these wrappers first and the library through dlsym. A wrapper first asks Interrupt whether to
 * fail with EINTR, then compares its arguments with the shared `injected`, and otherwise hands the
 * call on. close alone does its work before it asks. Successful writes, syncs and renames also
 * leave a line in `injected.events` while recording is on. A failing directory listing takes two
 * steps: open remembers the descriptor, and getdents64 then fails on it.
 */
#include "testing/system_call_faults.h"

#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Injected injected;

namespace {

// RTLD_NEXT looks past the object that holds this code; a plain lookup of the name could give the
// wrapper itself and recurse without end. Each wrapper keeps the result in a static, so the lookup
// runs once, on its first call.
template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The match is by substring: with `path` "work", both "work" and "/tmp/work/list" are hit. An
// errno of 0 or a null `path` turns the fault off.
bool Hits(const char* path, int fail_errno) {
  return fail_errno != 0 && injected.path != nullptr &&
         strstr(path, injected.path) != nullptr;
}

// True every other call of `name`, with errno set to EINTR.
bool Interrupt(const char* name) {
  // Moves only on calls of the chosen name, so other calls in between don't shift the pattern:
  // calls 1, 3 and 5 are interrupted, 2 and 4 pass. A caller that simply retries therefore gets
  // through on its second attempt. It is not part of `injected`, so assigning a fresh Injected
  // leaves the phase as it was.
  static bool last_interrupted = false;
  ++injected.calls;
  if (injected.interrupted == nullptr || strcmp(injected.interrupted, name))
    return false;
  last_interrupted = !last_interrupted;
  if (!last_interrupted) return false;
  ++injected.interruptions;
  errno = EINTR;
  return true;
}

std::string Base(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Asks Linux's /proc for the path behind the descriptor. readlink adds no terminating zero, so the
// string is built from the length it returns.
std::string FdName(int fd) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n < 0 ? "?" : Base(std::string(target, n));
}

void Record(std::string event) {
  if (injected.record) injected.events.push_back(std::move(event));
}

// The descriptor whose getdents64 calls fail, or -1 for none. Only open sets it.
int failing_listing = -1;

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  static auto next = Next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  if (Interrupt("open")) return -1;
  // Only opens that ask for a directory count as listings; the rest pass here, untouched by the
  // listing faults.
  if (!(flags & O_DIRECTORY)) return next(path, flags, mode);
  if (injected.counted_listing != nullptr &&
      strcmp(path, injected.counted_listing) == 0)
    ++injected.listings;
  if (Hits(path, injected.listing_open_errno)) {
    errno = injected.listing_open_errno;
    return -1;
  }
  const int fd = next(path, flags, mode);
  // A listing of another path may reuse the descriptor of a closed one.
  failing_listing = -1;
  if (Hits(path, injected.listing_read_errno)) {
    // With `listings_passed` at 2, the first two matching opens count it down to 0 and read
    // normally; the third and later ones are marked to fail.
    if (injected.listings_passed > 0)
      --injected.listings_passed;
    else
      failing_listing = fd;
  }
  return fd;
}

extern "C" ssize_t getdents64(int fd, void* buffer, size_t length) {
  static auto next = Next<ssize_t (*)(int, void*, size_t)>("getdents64");
  if (Interrupt("getdents64")) return -1;
  if (fd != failing_listing) return next(fd, buffer, length);
  errno = injected.listing_read_errno;
  return -1;
}

extern "C" int lstat(const char* path, struct stat* st) {
  static auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  if (Interrupt("lstat")) return -1;
  if (Hits(path, injected.lstat_errno)) {
    errno = injected.lstat_errno;
    return -1;
  }
  const int result = next(path, st);
  // Only a name that was not found is looked for again; an exact match or another error goes back
  // as it is.
  if (result == 0 || errno != ENOENT || injected.case_blind == nullptr ||
      strstr(path, injected.case_blind) == nullptr)
    return result;
  // The name in another spelling, found in its directory's listing.
  const std::string full = path;
  const size_t slash = full.rfind('/');
  const std::string dir =
      slash == std::string::npos ? "." : full.substr(0, slash);
  const char* name = path + (slash == std::string::npos ? 0 : slash + 1);
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return result;
  std::string other;
  while (const dirent* entry = readdir(listing)) {
    // There is no break, so of several spellings the last one listed is taken.
    if (strcasecmp(entry->d_name, name) == 0) other = dir + "/" + entry->d_name;
  }
  closedir(listing);
  if (other.empty()) {
    // Set afresh, as the directory calls since the first lookup may have changed errno.
    errno = ENOENT;
    return -1;
  }
  return next(other.c_str(), st);
}

extern "C" int stat(const char* path, struct stat* st) {
  static auto next = Next<int (*)(const char*, struct stat*)>("stat");
  if (Interrupt("stat")) return -1;
  if (!Hits(path, injected.stat_errno)) return next(path, st);
  errno = injected.stat_errno;
  return -1;
}

extern "C" int fstat(int fd, struct stat* st) {
  static auto next = Next<int (*)(int, struct stat*)>("fstat");
  if (Interrupt("fstat")) return -1;
  return next(fd, st);
}

extern "C" int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
  // The library's own fstat, so this inner check is neither counted in `calls` nor interrupted.
  static auto next_fstat = Next<int (*)(int, struct stat*)>("fstat");
  if (Interrupt("fsync")) return -1;
  struct stat st;
  const bool directory = next_fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  if (directory) {
    // Counted before the injected failure, so failed directory syncs are included.
    ++injected.directory_syncs;
    if (injected.directory_sync_errno != 0) {
      errno = injected.directory_sync_errno;
      return -1;
    }
  }
  if (!directory && injected.file_sync_errno != 0) {
    errno = injected.file_sync_errno;
    return -1;
  }
  const int r = next(fd);
  // Recorded only after success, so an event means that the sync took place.
  if (r == 0) Record((directory ? "fsync-dir " : "fsync ") + FdName(fd));
  return r;
}

extern "C" int rename(const char* from, const char* to) {
  static auto next = Next<int (*)(const char*, const char*)>("rename");
  if (Interrupt("rename")) return -1;
  if (injected.rename_errno != 0) {
    errno = injected.rename_errno;
    return -1;
  }
  std::string directory = "?";
  // realpath turns "." or a relative directory into its full path, so the event can give the
  // directory's own name. Renaming "work/a.tmp" to "work/b.dat" records "rename a.tmp b.dat work".
  if (injected.record) {
    const std::string target(to);
    const size_t slash = target.rfind('/');
    char real[4096];
    if (realpath(
            slash == std::string::npos ? "." : target.substr(0, slash).c_str(),
            real) != nullptr)
      directory = Base(real);
  }
  const int r = next(from, to);
  if (r == 0) Record("rename " + Base(from) + " " + Base(to) + " " + directory);
  return r;
}

extern "C" ssize_t write(int fd, const void* buf, size_t n) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (Interrupt("write")) return -1;
  const ssize_t r = next(fd, buf, n);
  // `record` is tested here as well as in Record, to spare each write the readlink in FdName when
  // nothing is recorded.
  if (r > 0 && injected.record) Record("write " + FdName(fd));
  return r;
}

extern "C" ssize_t read(int fd, void* buf, size_t n) {
  static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (Interrupt("read")) return -1;
  return next(fd, buf, n);
}

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (Interrupt("pread")) return -1;
  return next(fd, buf, n, offset);
}

extern "C" int close(int fd) {
  static auto next = Next<int (*)(int)>("close");
  // The descriptor is released before the interruption is reported, so a caller that closes again
  // on EINTR gets EBADF or closes a file that has since taken the number.
  const int r = next(fd);
  if (r == 0 && Interrupt("close")) return -1;
  return r;
}

extern "C" int fcntl(int fd, int cmd, ...) {
  static auto next = Next<int (*)(int, int, ...)>("fcntl");
  va_list rest;
  va_start(rest, cmd);
  // Taken as a long, which on 64-bit Linux is wide enough for a pointer argument, such as a lock
  // description, as well as a number.
  const long arg = va_arg(rest, long);
  va_end(rest);
  if (Interrupt("fcntl")) return -1;
  return next(fd, cmd, arg);
}

extern "C" int fchmod(int fd, mode_t mode) {
  static auto next = Next<int (*)(int, mode_t)>("fchmod");
  if (Interrupt("fchmod")) return -1;
  // Tested before the library call, so the file keeps its old mode when the fault is on; `path`
  // plays no part, as only a descriptor is given.
  if (injected.fchmod_errno != 0) {
    errno = injected.fchmod_errno;
    return -1;
  }
  return next(fd, mode);
}

extern "C" int fchown(int fd, uid_t uid, gid_t gid) {
  static auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
  if (Interrupt("fchown")) return -1;
  if (injected.fchown_errno != 0) {
    errno = injected.fchown_errno;
    return -1;
  }
  return next(fd, uid, gid);
}

extern "C" int faccessat(int dirfd, const char* path, int mode, int flags) {
  static auto next = Next<int (*)(int, const char*, int, int)>("faccessat");
  if (Interrupt("faccessat")) return -1;
  return next(dirfd, path, mode, flags);
}

extern "C" off_t lseek(int fd, off_t offset, int whence) {
  static auto next = Next<off_t (*)(int, off_t, int)>("lseek");
  if (Interrupt("lseek")) return -1;
  return next(fd, offset, whence);
}

extern "C" int ftruncate(int fd, off_t length) {
  static auto next = Next<int (*)(int, off_t)>("ftruncate");
  if (Interrupt("ftruncate")) return -1;
  return next(fd, length);
}

extern "C" int flock(int fd, int operation) {
  static auto next = Next<int (*)(int, int)>("flock");
  if (Interrupt("flock")) return -1;
  return next(fd, operation);
}

extern "C" int unlink(const char* path) {
  static auto next = Next<int (*)(const char*)>("unlink");
  if (Interrupt("unlink")) return -1;
  return next(path);
}

extern "C" int mkostemp(char* pattern, int flags) {
  static auto next = Next<int (*)(char*, int)>("mkostemp");
  if (Interrupt("mkostemp")) {
    // As glibc leaves it: the X's already filled in.
    memcpy(pattern + strlen(pattern) - 6, "abcdef", 6);
    // The pattern no longer ends in X's, so a retry must start from a fresh one: glibc refuses
    // this one with EINVAL. The `create_errno` failure below leaves the pattern as it came.
    return -1;
  }
  if (injected.create_errno != 0) {
    errno = injected.create_errno;
    return -1;
  }
  return next(pattern, flags);
}
