#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "host/linux/host_error.h"
#include "host/linux/host_file_system.h"
#include "host/linux/system_call.h"
#include "host/signals.h"

namespace {

constexpr int kLockPollMs = 10;

using OpenFile = HostFileSystem::OpenFile;

// The instance whose replacements an ending signal removes: OnEnd and
// OnPipe of host/linux/signals.cc read it through RemoveReplacementFiles. Set
// before the instance holds a replacement, cleared when it goes.
const HostFileSystem* signal_instance = nullptr;

// Only a regular file is read or written: a FIFO, a device or a socket in
// a file's place is refused before it is opened, and no open waits.
int OpenRegular(const char* host, int flags, int* fd) {
  struct stat st;
  if (Sys(stat, host, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  *fd = Sys(open, host, flags | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
  int err = dos::kOk;
  int fl = 0;
  if (Sys(fstat, *fd, &st) != 0 || (fl = Sys(fcntl, *fd, F_GETFL)) < 0 ||
      Sys(fcntl, *fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    err = HostErrorToDos(errno, HostOp::kOpen);
  } else if (!S_ISREG(st.st_mode)) {  // swapped since the stat
    err = dos::kAccessDenied;
  }
  if (err != dos::kOk) CloseFd(*fd);
  return err;
}

// Makes a rename reported as done survive a power cut. A directory that
// may be written but not read (mode 311) cannot be opened to sync, and a
// file system that cannot sync one says EINVAL: the rename stands as it is.
int SyncDirectory(const char* path, int dir_len) {
  char dir[PATH_MAX];
  memcpy(dir, path, dir_len);
  dir[dir_len] = '\0';
  int fd = Sys(open, dir_len ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) return dos::kOk;
  if (fd < 0) return HostDirectoryErrorToDos(errno, HostOp::kWrite);
  int err = dos::kOk;
  if (Sys(fsync, fd) != 0 && errno != EINVAL)
    err = HostDirectoryErrorToDos(errno, HostOp::kWrite);
  CloseFd(fd);
  return err;
}

// What a replacement must keep of the file it replaces, or give a new one.
struct ReplaceTarget {
  mode_t mode;
  bool keep_owner;
  uid_t uid;
  gid_t gid;
};

// The file a replacement goes to: through a link, the link's target, so
// that the sysop's layout stays. Rewrites `host` and `*last` to it.
int FindReplaceTarget(const Resolved& r, char* host, int* last,
                      ReplaceTarget* target) {
  memcpy(host, r.path, strlen(r.path) + 1);
  *last = r.last;
  if (r.presence != Presence::kFound) {
    const mode_t mask = umask(0);
    umask(mask);
    *target = {0666 & ~mask, false, 0, 0};
    return dos::kOk;
  }
  struct stat st;
  if (Sys(lstat, host, &st) == 0 && S_ISLNK(st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(host, real) == nullptr)
      return HostErrorToDos(errno, HostOp::kOpen);
    memcpy(host, real, strlen(real) + 1);
    const char* slash = strrchr(host, '/');
    *last = slash ? static_cast<int>(slash - host + 1) : 0;
  }
  if (Sys(stat, host, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  // The new file must not slip past what the old one forbids.
  if (Sys(faccessat, AT_FDCWD, host, W_OK, AT_EACCESS) != 0)
    return HostErrorToDos(errno, HostOp::kOpen);
  *target = {static_cast<mode_t>(st.st_mode & 07777), true, st.st_uid,
             st.st_gid};
  return dos::kOk;
}

constexpr char kTempName[] = ".natalbox-XXXXXX";

// mkostemp fills in the X's of its pattern even when it fails; a call
// made again starts from the pattern.
int MakeTempFile(char* path, size_t name_at) {
  memcpy(path + name_at, kTempName, sizeof kTempName);
  return mkostemp(path, O_CLOEXEC);
}

// Makes the new file beside the target. A signal that ends the program
// removes the new file, so the file is made and entered in the table with
// no signal in between. The tie with the handlers: host/signals.h.
int CreateReplacement(OpenFile& f) {
  InstallEndingHandlers();
  memcpy(f.temp_path, f.target_path, f.dir_len);
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const int fd = Sys(MakeTempFile, f.temp_path, static_cast<size_t>(f.dir_len));
  const int saved_errno = errno;
  if (fd >= 0) {
    f.fd = fd;
    f.replace = true;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return fd >= 0 ? dos::kOk
                 : HostDirectoryErrorToDos(saved_errno, HostOp::kOpen);
}

// A file system that keeps no modes or owners (FAT through FUSE, some
// shares) refuses to set them; only they are lost there. For anyone but
// root, giving a file away is refused the same way.
bool KeepsNoModes(int host_errno) {
  return host_errno == EPERM || host_errno == ENOSYS || host_errno == ENOTSUP ||
         host_errno == EOPNOTSUPP;
}

// The mode comes after the owner, as a change of owner clears set-user-ID
// and set-group-ID.
int TakeOwnerAndMode(int fd, const ReplaceTarget& target) {
  if ((target.keep_owner &&
       (target.uid != geteuid() || target.gid != getegid()) &&
       Sys(fchown, fd, target.uid, target.gid) != 0 && !KeepsNoModes(errno)) ||
      (Sys(fchmod, fd, target.mode) != 0 && !KeepsNoModes(errno)))
    return HostErrorToDos(errno, HostOp::kOpen);
  return dos::kOk;
}

// Writes all of `buf`, as far as the file takes it.
int WriteAll(int fd, const char* buf, int n) {
  while (n > 0) {
    const ssize_t w = Sys(write, fd, buf, static_cast<size_t>(n));
    if (w < 0) return HostErrorToDos(errno, HostOp::kWrite);
    if (w == 0) return dos::kDiskWriteError;
    buf += w;
    n -= static_cast<int>(w);
  }
  return dos::kOk;
}

// Puts a finished replacement in place of its target: its bytes on disk
// before the rename, the rename on disk after it. The new file goes on any
// failure before the rename; after it, the resolver knows the name.
int CommitReplacement(OpenFile& f, PathResolver& resolver) {
  int err = dos::kOk;
  if (Sys(fsync, f.fd) != 0) err = HostErrorToDos(errno, HostOp::kWrite);
  if (CloseFd(f.fd) != 0 && err == dos::kOk)
    err = HostErrorToDos(errno, HostOp::kWrite);
  f.fd = -1;
  // The new file is the run's own: a name missing is their directory gone.
  if (err == dos::kOk && Sys(rename, f.temp_path, f.target_path) != 0)
    err = HostDirectoryErrorToDos(errno, HostOp::kWrite);
  if (err != dos::kOk) {
    Sys(unlink, f.temp_path);
    return err;
  }
  resolver.Added(f.target_path, f.dir_len);
  return SyncDirectory(f.target_path, f.dir_len);
}

static_assert(sizeof EntryInfo{}.host_path == PATH_MAX);

// Checked for the effective user, as the kernel checks an open.
bool Allowed(const char* path, int mode) {
  return Sys(faccessat, AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

// `path` from the root: a relative one is put after the current directory,
// which "." is alone.
int FromRoot(const char* path, char* out) {
  char cwd[PATH_MAX] = "";
  // The current directory removed is a directory on the way missing.
  if (path[0] != '/' && getcwd(cwd, sizeof cwd) == nullptr) {
    const int err = errno == ENOENT ? dos::kPathNotFound
                                    : HostErrorToDos(errno, HostOp::kOpen);
    // With no root to put it under, the path as asked is all a report has.
    snprintf(out, PATH_MAX, "%s", path);
    return err;
  }
  const bool here = strcmp(path, ".") == 0;
  const int n = path[0] == '/' ? snprintf(out, PATH_MAX, "%s", path)
                : here         ? snprintf(out, PATH_MAX, "%s", cwd)
                               : snprintf(out, PATH_MAX, "%s/%s",
                                  strcmp(cwd, "/") == 0 ? "" : cwd, path);
  return n >= 0 && n < PATH_MAX ? dos::kOk : dos::kPathNotFound;
}

// Looks `path` up by `resolve` and hands `use` what was found. A name
// listed before may be gone since: it is looked up once more, in a new
// listing, as by a run that never listed it.
template <typename Use>
int UseAsItStands(PathResolver& resolver,
                  int (PathResolver::*resolve)(std::string_view, Resolved*),
                  std::string_view path, Use use) {
  Resolved r;
  for (bool again = false;; again = true) {
    if (int err = (resolver.*resolve)(path, &r)) return err;
    const int err = use(r);
    if (err != dos::kFileNotFound || again) return err;
    resolver.Forget(r);
  }
}

}  // namespace

HostFileSystem::HostFileSystem() { signal_instance = this; }

HostFileSystem::~HostFileSystem() {
  if (signal_instance == this) signal_instance = nullptr;
}

int HostFileSystem::NewHandle() {
  const int h = open_files_.Take();
  if (h < 0) return -1;
  OpenFile& f = open_files_[h];
  f.fd = -1;
  f.replace = false;
  f.written = false;
  return h;
}

int HostFileSystem::Adopt(int fd, int* handle) {
  const int h = NewHandle();
  if (h < 0) {
    CloseFd(fd);
    return dos::kTooManyOpenFiles;
  }
  open_files_[h].fd = fd;
  *handle = h;
  return dos::kOk;
}

int HostFileSystem::Exists(std::string_view path) {
  return resolver_.Search(path);
}

int HostFileSystem::OpenRead(std::string_view path, int* handle) {
  int fd = -1;
  if (int err = UseAsItStands(resolver_, &PathResolver::ResolveExisting, path,
                              [&](const Resolved& r) {
                                return OpenRegular(r.path, O_RDONLY, &fd);
                              }))
    return err;
  return Adopt(fd, handle);
}

int HostFileSystem::Read(int handle, char* buf, int n, int* got) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const ssize_t r = Sys(read, f->fd, buf, static_cast<size_t>(n));
  if (r < 0) return HostErrorToDos(errno, HostOp::kRead);
  *got = static_cast<int>(r);
  return dos::kOk;
}

int HostFileSystem::OpenReplace(std::string_view path, int* handle) {
  char host[PATH_MAX];
  int last = 0;
  ReplaceTarget target = {};
  if (int err = UseAsItStands(
          resolver_, &PathResolver::Resolve, path, [&](const Resolved& r) {
            if (r.presence == Presence::kNoDirectory) return dos::kPathNotFound;
            return FindReplaceTarget(r, host, &last, &target);
          }))
    return err;
  if (last + static_cast<int>(sizeof kTempName) >= PATH_MAX)
    return dos::kPathNotFound;
  const int h = NewHandle();
  if (h < 0) return dos::kTooManyOpenFiles;
  OpenFile& f = open_files_[h];
  memcpy(f.target_path, host, strlen(host) + 1);
  f.dir_len = last;
  if (int err = CreateReplacement(f)) {
    f.in_use = false;
    return err;
  }
  if (int err = TakeOwnerAndMode(f.fd, target)) {
    Discard(h);
    return err;
  }
  *handle = h;
  return dos::kOk;
}

int HostFileSystem::OpenAppend(std::string_view path, int* handle) {
  int fd = -1;
  // Appending writers on several nodes each land whole at the end.
  if (int err = UseAsItStands(resolver_, &PathResolver::ResolveExisting, path,
                              [&](const Resolved& r) {
                                return OpenRegular(r.path, O_RDWR | O_APPEND,
                                                   &fd);
                              }))
    return err;
  return Adopt(fd, handle);
}

int HostFileSystem::Size(int handle, long long* size) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  struct stat st;
  if (Sys(fstat, f->fd, &st) != 0) return HostErrorToDos(errno, HostOp::kRead);
  *size = st.st_size;
  return dos::kOk;
}

int HostFileSystem::ReadAt(int handle, long long offset, char* buf, int n,
                           int* got) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const ssize_t r = Sys(pread, f->fd, buf, static_cast<size_t>(n),
                        static_cast<off_t>(offset));
  if (r < 0) return HostErrorToDos(errno, HostOp::kRead);
  *got = static_cast<int>(r);
  return dos::kOk;
}

int HostFileSystem::Truncate(int handle, long long size) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  if (Sys(ftruncate, f->fd, static_cast<off_t>(size)) != 0)
    return HostErrorToDos(errno, HostOp::kWrite);
  return dos::kOk;
}

int HostFileSystem::Seek(int handle, long long offset) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const int flags = Sys(fcntl, f->fd, F_GETFL);
  if (flags < 0) return HostErrorToDos(errno, HostOp::kRead);
  // A FUSE driver keeps the file open as it was first opened: O_APPEND
  // taken off the descriptor reaches the kernel alone, and sshfs goes on
  // appending. The file opened anew without it writes where it is asked.
  if (flags & O_APPEND) {
    char self[32];
    snprintf(self, sizeof self, "/proc/self/fd/%d", f->fd);
    const int fd = Sys(open, self, O_RDWR | O_CLOEXEC);
    if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
    const bool moved = Sys(dup3, fd, f->fd, O_CLOEXEC) >= 0;
    const int moved_errno = errno;
    CloseFd(fd);
    if (!moved) return HostErrorToDos(moved_errno, HostOp::kRead);
  }
  if (Sys(lseek, f->fd, offset, SEEK_SET) < 0)
    return HostErrorToDos(errno, HostOp::kRead);
  return dos::kOk;
}

int HostFileSystem::Tell(int handle, long long* offset) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const off_t at = Sys(lseek, f->fd, 0, SEEK_CUR);
  if (at < 0) return HostErrorToDos(errno, HostOp::kRead);
  *offset = at;
  return dos::kOk;
}

int HostFileSystem::Write(int handle, const char* buf, int n) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  f->written = true;
  return WriteAll(f->fd, buf, n);
}

int HostFileSystem::Close(int handle) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  int err = dos::kOk;
  if (!f->replace) {
    // What was written in place, an appended entry, is on disk before the
    // program goes on to record it elsewhere.
    if (f->written && Sys(fsync, f->fd) != 0 && errno != EINVAL)
      err = HostErrorToDos(errno, HostOp::kWrite);
    if (CloseFd(f->fd) != 0 && err == dos::kOk)
      err = HostErrorToDos(errno, HostOp::kWrite);
  } else {
    err = CommitReplacement(*f, resolver_);
  }
  f->in_use = false;
  return err;
}

void HostFileSystem::Discard(int handle) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return;
  if (f->fd >= 0) CloseFd(f->fd);
  if (f->replace) Sys(unlink, f->temp_path);
  f->in_use = false;
}

int HostFileSystem::Inspect(std::string_view path, EntryInfo* info) {
  *info = {};
  Resolved r;
  const int err = resolver_.ResolveExisting(path, &r);
  if (err != dos::kOk) {
    // Where the lookup stopped tells little: the whole path as asked.
    char asked[PATH_MAX];
    size_t n = 0;
    if (!HostSpelling(path, asked, &n)) asked[0] = '\0';
    if (int cwd_err = FromRoot(asked, info->host_path)) return cwd_err;
    return err;
  }
  if (int cwd_err = FromRoot(r.path, info->host_path)) return cwd_err;
  struct stat st;
  if (Sys(stat, r.path, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
  const bool directory = S_ISDIR(st.st_mode);
  info->kind = directory             ? EntryInfo::Kind::kDirectory
               : S_ISREG(st.st_mode) ? EntryInfo::Kind::kFile
                                     : EntryInfo::Kind::kOther;
  info->readable = Allowed(r.path, R_OK);
  info->writable = Allowed(r.path, directory ? W_OK | X_OK : W_OK);
  if (info->kind == EntryInfo::Kind::kFile && info->writable) {
    // The target a rewrite would find, and the directory its new file
    // would be made in.
    char target_path[PATH_MAX];
    int last = 0;
    ReplaceTarget target;
    if (int target_err = FindReplaceTarget(r, target_path, &last, &target))
      return target_err;
    if (last == 0) target_path[last++] = '.';
    target_path[last] = '\0';
    info->replaceable = Allowed(target_path, W_OK | X_OK);
  }
  return dos::kOk;
}

int HostFileSystem::OpenLock(std::string_view path, int timeout_ms,
                             int* handle) {
  Resolved r;
  if (int err = resolver_.ResolveExisting(path, &r)) return err;
  // A directory named as itself ("." or "..") that is not there is gone,
  // as the current directory removed under a run is.
  const char* last = r.path + r.last;
  const auto lock_error = strcmp(last, ".") == 0 || strcmp(last, "..") == 0
                              ? HostDirectoryErrorToDos
                              : HostErrorToDos;
  struct stat st;
  if (Sys(stat, r.path, &st) != 0) return lock_error(errno, HostOp::kOpen);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return dos::kAccessDenied;
  const int fd = Sys(open, r.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return (S_ISDIR(st.st_mode) ? HostDirectoryErrorToDos : HostErrorToDos)(
        errno, HostOp::kOpen);
  }
  // The kernel lets go of the lock when the process dies, so a killed run
  // never holds up the others.
  for (int waited_ms = 0; Sys(flock, fd, LOCK_EX | LOCK_NB) != 0;) {
    if (errno != EWOULDBLOCK || waited_ms >= timeout_ms) {
      const int err = errno == EWOULDBLOCK
                          ? dos::kLockViolation
                          : HostErrorToDos(errno, HostOp::kOpen);
      CloseFd(fd);
      return err;
    }
    const timespec pause = {0, kLockPollMs * 1000000L};
    nanosleep(&pause, nullptr);
    waited_ms += kLockPollMs;
  }
  // Other runs may have changed the directory until the lock was held.
  if (S_ISDIR(st.st_mode)) {
    if (int err = resolver_.Locked(fd)) {
      CloseFd(fd);
      return err;
    }
  }
  return Adopt(fd, handle);
}

// Runs in the handlers of the ending signals, with every signal blocked. A
// replacement's paths are written before `replace` is set, with every
// signal blocked as well, and `in_use` goes only after its file was renamed
// or removed: an entry seen half-made names no file of another.
void HostFileSystem::RemoveReplacementFiles() const {
  for (const OpenFile& f : open_files_) {
    if (f.in_use && f.replace) unlink(f.temp_path);
  }
}

void RemoveReplacementFiles() {
  if (signal_instance != nullptr) signal_instance->RemoveReplacementFiles();
}

int HostFileSystem::FindLeftovers(std::string_view dir, LeftoverFile* found,
                                  int max, int* count) {
  *count = 0;
  Resolved r;
  if (int err = resolver_.ResolveExisting(dir, &r)) return err;
  char path[PATH_MAX];
  const size_t len = strlen(r.path);
  if (len + 1 + sizeof kTempName > PATH_MAX) return dos::kPathNotFound;
  memcpy(path, r.path, len);
  path[len] = '/';
  path[len + 1] = '\0';
  // The setup check's own listing, not the run's: what a killed run left
  // is never one of the resolver's names.
  const int fd = Sys(open, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
  // The new files are named by kTempName: its fixed part, then six others.
  constexpr size_t kFixed = sizeof kTempName - 1 - 6;
  const time_t now = time(nullptr);
  int err = dos::kOk;
  alignas(dirent64) char records[8192];
  for (ssize_t n; err == dos::kOk &&
                  (n = Sys(getdents64, fd, records, sizeof records)) != 0;) {
    if (n < 0) {
      err = HostErrorToDos(errno, HostOp::kRead);
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(records + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (*count == max || strlen(name) != sizeof kTempName - 1 ||
          strncmp(name, kTempName, kFixed) != 0)
        continue;
      memcpy(path + len + 1, name, sizeof kTempName);
      struct stat st;
      if (Sys(lstat, path, &st) != 0) {
        // Removed since it was listed: no longer left over.
        if (errno == ENOENT) continue;
        err = HostErrorToDos(errno, HostOp::kOpen);
        break;
      }
      LeftoverFile& file = found[(*count)++];
      memcpy(file.name, name, sizeof kTempName);
      // A clock set back since makes a file of the future: no age yet.
      file.age_seconds = std::max<long long>(0, now - st.st_mtime);
    }
  }
  CloseFd(fd);
  return err;
}

// The mount that holds the resolved directory is the last line of
// mountinfo whose mount point is the longest leading part of its real path.
int HostFileSystem::VolumeType(std::string_view dir, char* type, int size) {
  type[0] = '\0';
  Resolved r;
  if (int err = resolver_.ResolveExisting(dir, &r)) return err;
  char real[PATH_MAX];
  if (realpath(r.path, real) == nullptr)
    return HostErrorToDos(errno, HostOp::kOpen);
  const int fd = Sys(open, "/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
  char line[2 * PATH_MAX];
  size_t used = 0;
  size_t best = 0;
  bool skipping = false;  // the rest of a line longer than the buffer
  int err = dos::kOk;
  for (bool end = false; !end;) {
    const ssize_t got = Sys(read, fd, line + used, sizeof line - 1 - used);
    if (got < 0) {
      err = HostErrorToDos(errno, HostOp::kRead);
      break;
    }
    end = got == 0;
    used += static_cast<size_t>(got);
    line[used] = '\0';
    char* start = line;
    for (char* nl; (nl = strchr(start, '\n')) != nullptr; start = nl + 1) {
      *nl = '\0';
      if (skipping) {
        skipping = false;
        continue;
      }
      // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT ... - TYPE SOURCE OPTIONS, the
      // mount point with octal escapes for blanks.
      char* field = start;
      for (int i = 0; i < 4 && field != nullptr; ++i) {
        field = strchr(field, ' ');
        if (field != nullptr) ++field;
      }
      char* sep = field == nullptr ? nullptr : strstr(field, " - ");
      if (sep == nullptr) continue;
      char point[PATH_MAX];
      size_t n = 0;
      for (const char* c = field; *c != ' ' && n + 1 < sizeof point; ++n) {
        if (c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] && c[3]) {
          point[n] = static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 +
                                       (c[3] - '0'));
          c += 4;
        } else {
          point[n] = *c++;
        }
      }
      point[n] = '\0';
      const bool under =
          strncmp(real, point, n) == 0 &&
          (real[n] == '/' || real[n] == '\0' || (n == 1 && point[0] == '/'));
      if (!under || n < best) continue;
      best = n;
      const char* kind = sep + 3;
      const size_t kind_len = strcspn(kind, " ");
      const size_t copied = std::min(kind_len, static_cast<size_t>(size) - 1);
      memcpy(type, kind, copied);
      type[copied] = '\0';
    }
    used = static_cast<size_t>(line + used - start);
    if (used == sizeof line - 1) {
      skipping = true;
      used = 0;
    }
    memmove(line, start, used);
  }
  CloseFd(fd);
  return err;
}
