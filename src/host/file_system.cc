#include "host/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "host/host_error.h"

namespace {

constexpr int kMaxHandles = 4;
constexpr int kLockPollMs = 10;

struct OpenFile {
  bool in_use;
  int fd;
  bool replace;
  int dir_len;  // of target_path, with its last '/'
  char temp_path[PATH_MAX];
  char target_path[PATH_MAX];
};

OpenFile open_files[kMaxHandles];

bool HasWildcard(const char* name) {
  return strchr(name, '*') != nullptr || strchr(name, '?') != nullptr;
}

// Only a name that is not there, or a directory on the way that is not,
// is missing; any other failure of a lookup is an error of its own.
bool IsMissing(int host_errno) {
  return host_errno == ENOENT || host_errno == ENOTDIR;
}

char FoldAscii(char c, bool upper) {
  if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

// As strcasecmp in the C locale, which the program never leaves, and
// without the call: most entries differ at their first byte.
bool EqualFolded(const char* a, const char* b) {
  for (; *a != '\0'; ++a, ++b) {
    if (FoldAscii(*a, false) != FoldAscii(*b, false)) return false;
  }
  return *b == '\0';
}

enum class Presence { kFound, kNoName, kNoDirectory };

// For a directory that may be searched but not listed: the name as
// written, in upper case, in lower case. `dir` is empty or ends in '/'.
int ProbeSpellings(const char* dir, const char* name, char* found,
                   Presence* presence) {
  size_t dir_len = strlen(dir);
  size_t len = strlen(name);
  if (dir_len + len >= PATH_MAX) return dos::kPathNotFound;
  char path[PATH_MAX];
  memcpy(path, dir, dir_len);
  for (int form = 0; form < 3; ++form) {
    for (size_t i = 0; i <= len; ++i)
      path[dir_len + i] = form == 0 ? name[i] : FoldAscii(name[i], form == 1);
    struct stat st;
    if (lstat(path, &st) == 0) {
      memcpy(found, path + dir_len, len + 1);
      *presence = Presence::kFound;
      return dos::kOk;
    }
    if (!IsMissing(errno)) return HostErrorToDos(errno, HostOp::kOpen);
  }
  return dos::kOk;
}

// A directory's names read straight from the kernel: the few lookups of a
// run need no stream allocated for each.
struct Listing {
  int fd;
  int length;
  int at;
  alignas(dirent64) char buffer[4096];
};

// `dir` is empty or ends in '/'; false with errno set when it cannot be
// opened.
bool OpenListing(const char* dir, Listing* listing) {
  listing->fd = open(*dir ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  listing->length = listing->at = 0;
  return listing->fd >= 0;
}

// The next entry, or null at the end (errno 0) or on a failure.
inline const dirent64* NextEntry(Listing* listing) {
  if (listing->at == listing->length) {
    const ssize_t n =
        getdents64(listing->fd, listing->buffer, sizeof listing->buffer);
    // As readdir: a directory removed while it is read has simply ended.
    if (n == 0 || (n < 0 && errno == ENOENT)) errno = 0;
    if (n <= 0) return nullptr;
    listing->length = static_cast<int>(n);
    listing->at = 0;
  }
  const auto* entry =
      reinterpret_cast<const dirent64*>(listing->buffer + listing->at);
  listing->at += entry->d_reclen;
  return entry;
}

// The size the kernel gives the entry of a name this long: its NUL, then
// padding to 8 bytes. Most names of another length show in it.
constexpr unsigned short RecordSize(size_t name_length) {
  return (offsetof(dirent64, d_name) + name_length + 1 + 7) & ~size_t{7};
}

// Looks in `dir` (empty or ending in '/') for the entries `name` matches
// without regard to ASCII case and takes the first in byte order, whatever
// the spelling asked for, so that every spelling reaches the same file.
int FindFolded(const char* dir, const char* name, char* found,
               Presence* presence) {
  *presence = Presence::kNoName;
  Listing listing;
  if (!OpenListing(dir, &listing)) {
    if (IsMissing(errno)) {
      *presence = Presence::kNoDirectory;
      return dos::kOk;
    }
    if (errno == EACCES) return ProbeSpellings(dir, name, found, presence);
    return HostErrorToDos(errno, HostOp::kOpen);
  }
  const unsigned short size = RecordSize(strlen(name));
  while (const dirent64* entry = NextEntry(&listing)) {
    if (entry->d_reclen != size || !EqualFolded(entry->d_name, name)) continue;
    if (*presence != Presence::kFound || strcmp(entry->d_name, found) < 0) {
      memcpy(found, entry->d_name, strlen(entry->d_name) + 1);
      *presence = Presence::kFound;
    }
  }
  const int search_errno = errno;
  close(listing.fd);
  if (search_errno != 0) return HostErrorToDos(search_errno, HostOp::kRead);
  return dos::kOk;
}

// A DOS path as a host path: backslashes become separators and each
// component takes the spelling it has on disk.
struct Resolved {
  char path[PATH_MAX];
  int last;  // offset of the final component
  Presence presence;
};

// The directories of the last absolute paths resolved, as they were found.
// The program creates, replaces and removes only files, never a directory,
// so none of its own writes can change how a directory resolves. Only
// absolute ones: a relative one is another after a change of directory.
struct ResolvedDirectory {
  int asked_length;  // 0 in an unused slot
  char asked[PATH_MAX];
  int resolved_length;
  char resolved[PATH_MAX];
};
constexpr int kResolvedDirectories = 4;
ResolvedDirectory resolved_directories[kResolvedDirectories];
int next_resolved_directory = 0;

const ResolvedDirectory* FindResolvedDirectory(const char* asked,
                                               size_t length) {
  for (const ResolvedDirectory& d : resolved_directories) {
    if (d.asked_length == static_cast<int>(length) &&
        memcmp(d.asked, asked, length) == 0)
      return &d;
  }
  return nullptr;
}

void RememberResolvedDirectory(const char* asked, size_t length,
                               const char* resolved, size_t resolved_length) {
  ResolvedDirectory& d = resolved_directories[next_resolved_directory];
  next_resolved_directory =
      (next_resolved_directory + 1) % kResolvedDirectories;
  memcpy(d.asked, asked, length);
  d.asked_length = static_cast<int>(length);
  memcpy(d.resolved, resolved, resolved_length);
  d.resolved_length = static_cast<int>(resolved_length);
}

int ResolvePath(std::string_view dos_path, Resolved* r) {
  r->presence = Presence::kFound;
  if (dos_path.empty() || dos_path.size() >= PATH_MAX - 1)
    return dos::kPathNotFound;
  char path[PATH_MAX];
  size_t n = 0;
  for (char c : dos_path) path[n++] = (c == '\\') ? '/' : c;
  path[n] = '\0';

  char* out = r->path;
  size_t o = 0;
  size_t i = 0;
  if (path[0] == '/') {
    out[o++] = '/';
    while (path[i] == '/') ++i;
  }
  out[o] = '\0';
  // Where the final component begins; 0 when the path has no directory of
  // its own to remember.
  size_t directory_length = 0;
  if (path[0] == '/' && path[n - 1] != '/') {
    directory_length = static_cast<size_t>(strrchr(path, '/') - path) + 1;
    if (const ResolvedDirectory* d =
            FindResolvedDirectory(path, directory_length)) {
      memcpy(out, d->resolved, d->resolved_length);
      o = d->resolved_length;
      out[o] = '\0';
      i = directory_length;
      directory_length = 0;
    }
  }
  while (true) {
    size_t start = i;
    if (start == directory_length && directory_length > 1)
      RememberResolvedDirectory(path, directory_length, out, o);
    while (path[i] != '\0' && path[i] != '/') ++i;
    size_t len = i - start;
    while (path[i] == '/') ++i;
    bool final = path[i] == '\0';
    if (len == 0) {  // the path ended in a separator: the directory itself
      r->last = static_cast<int>(o);
      return dos::kOk;
    }
    if (len > NAME_MAX) return dos::kPathNotFound;
    char name[NAME_MAX + 1];
    memcpy(name, path + start, len);
    name[len] = '\0';
    char found[NAME_MAX + 1];
    Presence presence = Presence::kFound;
    if (HasWildcard(name)) {
      // A pattern is no name to fold: only an entry of that very name.
      memcpy(out + o, name, len + 1);
      struct stat st;
      if (lstat(out, &st) != 0) {
        if (errno == ENOTDIR)
          presence = Presence::kNoDirectory;
        else if (errno == ENOENT)
          presence = Presence::kNoName;
        else
          return HostErrorToDos(errno, HostOp::kOpen);
      }
      if (presence == Presence::kFound) memcpy(found, name, len + 1);
    } else if (int err = FindFolded(out, name, found, &presence)) {
      return err;
    }
    size_t dir_len = o;
    memcpy(out + dir_len, presence == Presence::kFound ? found : name, len + 1);
    o = dir_len + len;
    if (presence != Presence::kFound) {
      // A name missing on the way is a directory missing.
      r->presence = final ? presence : Presence::kNoDirectory;
      r->last = static_cast<int>(dir_len);
      return dos::kOk;
    }
    if (final) {
      r->last = static_cast<int>(dir_len);
      return dos::kOk;
    }
    out[o++] = '/';
    out[o] = '\0';
  }
}

// For what must be there: its resolution, or the code for its absence.
int ResolveExisting(std::string_view dos_path, Resolved* r) {
  if (int err = ResolvePath(dos_path, r)) return err;
  if (r->presence == Presence::kNoName) return dos::kFileNotFound;
  if (r->presence == Presence::kNoDirectory) return dos::kPathNotFound;
  return dos::kOk;
}

// Whether an entry in the final component's directory matches its pattern.
int MatchPattern(const Resolved& r) {
  char dir[PATH_MAX];
  memcpy(dir, r.path, r.last);
  dir[r.last] = '\0';
  Listing listing;
  if (!OpenListing(dir, &listing))
    return IsMissing(errno) ? dos::kFileNotFound
                            : HostErrorToDos(errno, HostOp::kOpen);
  const char* pattern = r.path + r.last;
  int result = dos::kFileNotFound;
  while (const dirent64* entry = NextEntry(&listing)) {
    const char* name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (fnmatch(pattern, name, FNM_CASEFOLD) == 0) {
      result = dos::kOk;
      break;
    }
  }
  if (result != dos::kOk && errno != 0)
    result = HostErrorToDos(errno, HostOp::kRead);
  close(listing.fd);
  return result;
}

// Only a regular file is read or written: a FIFO, a device or a socket in
// a file's place is refused before it is opened, and no open waits.
int OpenRegular(const char* host, int flags, int* fd) {
  struct stat st;
  if (stat(host, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  *fd = open(host, flags | O_NONBLOCK | O_CLOEXEC);
  if (*fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
  int err = dos::kOk;
  int fl = 0;
  if (fstat(*fd, &st) != 0 || (fl = fcntl(*fd, F_GETFL)) < 0 ||
      fcntl(*fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    err = HostErrorToDos(errno, HostOp::kOpen);
  } else if (!S_ISREG(st.st_mode)) {  // swapped since the stat
    err = dos::kAccessDenied;
  }
  if (err != dos::kOk) close(*fd);
  return err;
}

// Makes a rename reported as done survive a power cut. A directory that
// may be written but not read (mode 311) cannot be opened to sync, and a
// file system that cannot sync one says EINVAL: the rename stands as it is.
int SyncDirectory(const char* path, int dir_len) {
  char dir[PATH_MAX];
  memcpy(dir, path, dir_len);
  dir[dir_len] = '\0';
  int fd = open(dir_len ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) return dos::kOk;
  if (fd < 0) return HostErrorToDos(errno, HostOp::kWrite);
  int err = dos::kOk;
  if (fsync(fd) != 0 && errno != EINVAL)
    err = HostErrorToDos(errno, HostOp::kWrite);
  close(fd);
  return err;
}

int NewHandle() {
  for (int h = 0; h < kMaxHandles; ++h) {
    if (!open_files[h].in_use) {
      open_files[h].in_use = true;
      open_files[h].fd = -1;
      open_files[h].replace = false;
      return h;
    }
  }
  return -1;
}

OpenFile* Get(int handle) {
  if (handle < 0 || handle >= kMaxHandles || !open_files[handle].in_use)
    return nullptr;
  return &open_files[handle];
}

static_assert(sizeof EntryInfo{}.host_path == PATH_MAX);

// Checked for the effective user, as the kernel checks an open.
bool Allowed(const char* path, int mode) {
  return faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

// `path` from the root: a relative one is put after the current directory,
// which "." is alone.
int FromRoot(const char* path, char* out) {
  char cwd[PATH_MAX] = "";
  if (path[0] != '/' && getcwd(cwd, sizeof cwd) == nullptr)
    return HostErrorToDos(errno, HostOp::kOpen);
  const bool here = strcmp(path, ".") == 0;
  const int n = path[0] == '/' ? snprintf(out, PATH_MAX, "%s", path)
                : here         ? snprintf(out, PATH_MAX, "%s", cwd)
                               : snprintf(out, PATH_MAX, "%s/%s",
                                  strcmp(cwd, "/") == 0 ? "" : cwd, path);
  return n >= 0 && n < PATH_MAX ? dos::kOk : dos::kPathNotFound;
}

class HostFileSystem : public FileSystem {
 public:
  int Exists(std::string_view path) override {
    if (path.empty()) return dos::kFileNotFound;  // no name, no entry
    Resolved r;
    if (int err = ResolvePath(path, &r)) return err;
    if (r.presence == Presence::kFound) return dos::kOk;
    if (r.presence == Presence::kNoDirectory || !HasWildcard(r.path + r.last))
      return dos::kFileNotFound;
    return MatchPattern(r);
  }

  int OpenRead(std::string_view path, int* handle) override {
    Resolved r;
    if (int err = ResolveExisting(path, &r)) return err;
    int fd = -1;
    if (int err = OpenRegular(r.path, O_RDONLY, &fd)) return err;
    return Adopt(fd, handle);
  }

  int Read(int handle, char* buf, int n, int* got) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    ssize_t r;
    do {
      r = read(f->fd, buf, n);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return HostErrorToDos(errno, HostOp::kRead);
    *got = static_cast<int>(r);
    return dos::kOk;
  }

  int OpenReplace(std::string_view path, int* handle) override {
    Resolved r;
    if (int err = ResolvePath(path, &r)) return err;
    if (r.presence == Presence::kNoDirectory) return dos::kPathNotFound;
    char* host = r.path;
    int last = r.last;
    mode_t mode;
    struct stat st;
    bool keep_owner = false;
    if (r.presence == Presence::kFound) {
      char real[PATH_MAX];
      // Replacing a link's target, not the link, keeps the sysop's layout.
      if (lstat(host, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (realpath(host, real) == nullptr)
          return HostErrorToDos(errno, HostOp::kOpen);
        memcpy(host, real, strlen(real) + 1);
        char* slash = strrchr(host, '/');
        last = slash ? static_cast<int>(slash - host + 1) : 0;
      }
      if (stat(host, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
      if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
      // The new file must not slip past what the old one forbids.
      if (faccessat(AT_FDCWD, host, W_OK, AT_EACCESS) != 0)
        return HostErrorToDos(errno, HostOp::kOpen);
      mode = st.st_mode & 07777;
      keep_owner = true;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    int h = NewHandle();
    if (h < 0) return dos::kTooManyOpenFiles;
    OpenFile& f = open_files[h];
    memcpy(f.target_path, host, strlen(host) + 1);
    f.dir_len = last;
    if (f.dir_len + 20 >= PATH_MAX) {
      f.in_use = false;
      return dos::kPathNotFound;
    }
    memcpy(f.temp_path, host, f.dir_len);
    static constexpr char kTempName[] = ".natalbox-XXXXXX";
    memcpy(f.temp_path + f.dir_len, kTempName, sizeof kTempName);
    // A signal that ends the program removes the new file, so the file is
    // made and entered in the table with no signal in between.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    const int fd = mkostemp(f.temp_path, O_CLOEXEC);
    const int saved_errno = errno;
    if (fd >= 0) {
      f.fd = fd;
      f.replace = true;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (fd < 0) {
      f.in_use = false;
      return HostErrorToDos(saved_errno, HostOp::kOpen);
    }
    // Only root may give a file away; for anyone else the owner is theirs.
    // The mode comes after, as a change of owner clears set-user-ID and
    // set-group-ID.
    if ((keep_owner && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
         fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) ||
        fchmod(fd, mode) != 0) {
      int err = HostErrorToDos(errno, HostOp::kOpen);
      Discard(h);
      return err;
    }
    *handle = h;
    return dos::kOk;
  }

  int OpenAppend(std::string_view path, int* handle) override {
    Resolved r;
    if (int err = ResolveExisting(path, &r)) return err;
    int fd = -1;
    // Appending writers on several nodes each land whole at the end.
    if (int err = OpenRegular(r.path, O_RDWR | O_APPEND, &fd)) return err;
    return Adopt(fd, handle);
  }

  int Size(int handle, long long* size) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return HostErrorToDos(errno, HostOp::kRead);
    *size = st.st_size;
    return dos::kOk;
  }

  int ReadAt(int handle, long long offset, char* buf, int n,
             int* got) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    ssize_t r;
    do {
      r = pread(f->fd, buf, n, offset);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return HostErrorToDos(errno, HostOp::kRead);
    *got = static_cast<int>(r);
    return dos::kOk;
  }

  int Truncate(int handle, long long size) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    if (ftruncate(f->fd, size) != 0)
      return HostErrorToDos(errno, HostOp::kWrite);
    return dos::kOk;
  }

  int Seek(int handle, long long offset) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    int flags = fcntl(f->fd, F_GETFL);
    if (flags < 0 || fcntl(f->fd, F_SETFL, flags & ~O_APPEND) != 0 ||
        lseek(f->fd, offset, SEEK_SET) < 0)
      return HostErrorToDos(errno, HostOp::kRead);
    return dos::kOk;
  }

  int Tell(int handle, long long* offset) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0) return HostErrorToDos(errno, HostOp::kRead);
    *offset = at;
    return dos::kOk;
  }

  int Write(int handle, const char* buf, int n) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    while (n > 0) {
      ssize_t w = write(f->fd, buf, n);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return HostErrorToDos(errno, HostOp::kWrite);
      if (w == 0) return dos::kDiskWriteError;
      buf += w;
      n -= static_cast<int>(w);
    }
    return dos::kOk;
  }

  int Close(int handle) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    if (!f->replace) {
      int r = close(f->fd);
      f->in_use = false;
      return r == 0 ? dos::kOk : HostErrorToDos(errno, HostOp::kWrite);
    }
    int err = dos::kOk;
    if (fsync(f->fd) != 0) err = HostErrorToDos(errno, HostOp::kWrite);
    if (close(f->fd) != 0 && err == dos::kOk)
      err = HostErrorToDos(errno, HostOp::kWrite);
    f->fd = -1;
    if (err == dos::kOk && rename(f->temp_path, f->target_path) != 0)
      err = HostErrorToDos(errno, HostOp::kWrite);
    if (err != dos::kOk) {
      unlink(f->temp_path);
    } else {
      err = SyncDirectory(f->target_path, f->dir_len);
    }
    f->in_use = false;
    return err;
  }

  void Discard(int handle) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return;
    if (f->fd >= 0) close(f->fd);
    if (f->replace) unlink(f->temp_path);
    f->in_use = false;
  }

  int Inspect(std::string_view path, EntryInfo* info) override {
    *info = {};
    Resolved r;
    const int err = ResolveExisting(path, &r);
    if (err != dos::kOk) {
      // Where the lookup stopped tells little: the whole path as asked.
      char asked[PATH_MAX];
      const size_t n = std::min(path.size(), sizeof asked - 1);
      for (size_t i = 0; i < n; ++i) asked[i] = path[i] == '\\' ? '/' : path[i];
      asked[n] = '\0';
      if (int cwd_err = FromRoot(asked, info->host_path)) return cwd_err;
      return err;
    }
    if (int cwd_err = FromRoot(r.path, info->host_path)) return cwd_err;
    struct stat st;
    if (stat(r.path, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
    const bool directory = S_ISDIR(st.st_mode);
    info->kind = directory             ? EntryInfo::Kind::kDirectory
                 : S_ISREG(st.st_mode) ? EntryInfo::Kind::kFile
                                       : EntryInfo::Kind::kOther;
    info->readable = Allowed(r.path, R_OK);
    info->writable = Allowed(r.path, directory ? W_OK | X_OK : W_OK);
    if (info->kind == EntryInfo::Kind::kFile) {
      // As a rewrite does: the file a link points at, in its own directory.
      char real[PATH_MAX];
      if (realpath(r.path, real) == nullptr)
        return HostErrorToDos(errno, HostOp::kOpen);
      char* slash = strrchr(real, '/');
      char dir[PATH_MAX];
      const size_t dir_len = slash == real ? 1 : slash - real;
      memcpy(dir, real, dir_len);
      dir[dir_len] = '\0';
      info->replaceable = info->writable && Allowed(dir, W_OK | X_OK);
    }
    return dos::kOk;
  }

  int OpenLock(std::string_view path, int timeout_ms, int* handle) override {
    Resolved r;
    if (int err = ResolveExisting(path, &r)) return err;
    struct stat st;
    if (stat(r.path, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return dos::kAccessDenied;
    int fd = open(r.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
    // The kernel lets go of the lock when the process dies, so a killed run
    // never holds up the others.
    for (int waited_ms = 0; flock(fd, LOCK_EX | LOCK_NB) != 0;) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || waited_ms >= timeout_ms) {
        int err = errno == EWOULDBLOCK ? dos::kLockViolation
                                       : HostErrorToDos(errno, HostOp::kOpen);
        close(fd);
        return err;
      }
      const timespec pause = {0, kLockPollMs * 1000000L};
      nanosleep(&pause, nullptr);
      waited_ms += kLockPollMs;
    }
    return Adopt(fd, handle);
  }

 private:
  static int Adopt(int fd, int* handle) {
    int h = NewHandle();
    if (h < 0) {
      close(fd);
      return dos::kTooManyOpenFiles;
    }
    open_files[h].fd = fd;
    *handle = h;
    return dos::kOk;
  }
};

HostFileSystem host_file_system;

}  // namespace

FileSystem& HostFiles() { return host_file_system; }

void RemoveReplacementFiles() {
  for (const OpenFile& f : open_files) {
    if (f.in_use && f.replace) unlink(f.temp_path);
  }
}
