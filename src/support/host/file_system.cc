/*
 * Serves files by DOS-style path from the host's file system and reports failures as DOS error
 * codes. Opening a file resolves its path to the name on disk and claims a slot in a small static
 * table, whose index is the handle that later operations look up. A file opened for replacing is
 * written under a temporary name beside its target; Close renames it into place and Discard drops
 * it. A handle needs one of these two calls, or its slot stays taken. Callers go through a pointer
 * that can be switched to another implementation.
 */
#include "support/host/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/host/host_errors.h"

namespace {

constexpr int kMaxHandles = 4;

struct OpenFile {
  bool in_use;
  int fd;
  // Set once a temporary file exists. Both paths below have meaning only while this is true, and
  // it makes Close rename and Discard unlink.
  bool replace;
  char temp_path[PATH_MAX];
  char target_path[PATH_MAX];
};

// Static storage starts zeroed, so every slot is free at program start.
OpenFile open_files[kMaxHandles];

bool HasWildcard(const char* name) {
  return strchr(name, '*') != nullptr || strchr(name, '?') != nullptr;
}

// Looks in `dir` for the entry `name` matches without regard to ASCII case;
// of several, the first in byte order. Writes it to `found`.
bool FindFolded(const char* dir, const char* name, char* found) {
  DIR* d = opendir(*dir ? dir : ".");
  // A directory that cannot be read counts as having no match.
  if (d == nullptr) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name) != 0) continue;
    // readdir gives entries in no fixed order, so the smallest name is kept. Of Door.Sys, door.sys
    // and DOOR.SYS the last wins, since 'O' sorts before 'o'.
    if (!any || strcmp(e->d_name, found) < 0) {
      snprintf(found, NAME_MAX + 1, "%s", e->d_name);
      any = true;
    }
  }
  closedir(d);
  return any;
}

// A host path from a DOS path: backslashes become separators and each
// component takes the letter case it has on disk. `last` receives the
// offset of the final component. A missing final component is no error.
int ResolvePath(std::string_view dos_path, char* out, int* last, bool* exists) {
  *exists = false;
  // The bound leaves room in the PATH_MAX buffers for the terminator.
  if (dos_path.empty() || dos_path.size() >= PATH_MAX - 1)
    return dos::kPathNotFound;
  char path[PATH_MAX];
  size_t n = 0;
  for (char c : dos_path) path[n++] = (c == '\\') ? '/' : c;
  path[n] = '\0';

  size_t o = 0;
  size_t i = 0;
  if (path[0] == '/') {
    out[o++] = '/';
    while (path[i] == '/') ++i;
  }
  out[o] = '\0';
  while (true) {
    size_t start = i;
    while (path[i] != '\0' && path[i] != '/') ++i;
    size_t len = i - start;
    while (path[i] == '/') ++i;
    // Trailing separators were skipped just above, so in "a\b\" the component b is already the
    // final one.
    bool final = path[i] == '\0';
    if (len == 0) {  // the path ended in a separator
      *last = static_cast<int>(o);
      *exists = true;
      return dos::kOk;
    }
    char dir[PATH_MAX];
    // Keeps the resolved part before this component is added, so that a failed lookup can search
    // there and put the disk's spelling in its place.
    memcpy(dir, out, o + 1);
    size_t dir_len = o;
    memcpy(out + o, path + start, len);
    o += len;
    out[o] = '\0';
    struct stat st;
    // The exact spelling is tried first, which lets door.sys win over DOOR.SYS when both exist.
    // lstat also accepts a link whose target is gone.
    if (lstat(out, &st) != 0) {
      if (errno != ENOENT) return HostErrorToDos(errno, HostOp::kOpen);
      char found[NAME_MAX + 1];
      char name[NAME_MAX + 1];
      if (len > NAME_MAX) return dos::kPathNotFound;
      memcpy(name, path + start, len);
      name[len] = '\0';
      if (dir_len > 1)
        dir[dir_len - 1] = '\0';  // opendir("a/") works, keep it tidy
      // A wildcard name is not folded: as a final component it comes back unresolved, for Exists
      // to use as a pattern.
      bool folded = !HasWildcard(name) && FindFolded(dir, name, found);
      if (folded) {
        size_t flen = strlen(found);
        memcpy(out + dir_len, found, flen + 1);
        o = dir_len + flen;
      } else if (final) {
        *last = static_cast<int>(dir_len);
        // `out` keeps the missing name as the caller spelled it, under the resolved directory:
        // drop\missing may give Drop/missing with `last` at 5.
        return dos::kOk;
      } else {
        return dos::kPathNotFound;
      }
    }
    if (final) {
      *last = static_cast<int>(dir_len);
      *exists = true;
      return dos::kOk;
    }
    out[o++] = '/';
    out[o] = '\0';
  }
}

// Claims the lowest free slot, or returns -1 when all are taken. The slot is in use from here on,
// so a caller that fails later must release it.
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

class HostFileSystem : public FileSystem {
 public:
  // True for directories as well as files. A final component with wildcards is matched against the
  // directory's entries, ignoring case, and one match is enough.
  bool Exists(std::string_view path) override {
    char host[PATH_MAX];
    int last = 0;
    bool exists = false;
    if (ResolvePath(path, host, &last, &exists) != dos::kOk) return false;
    if (exists) return true;
    const char* pattern = host + last;
    if (!HasWildcard(pattern)) return false;
    char dir[PATH_MAX];
    // The copy keeps its trailing separator; with `last` at 0 there is no directory part and the
    // current directory is searched.
    memcpy(dir, host, last);
    dir[last] = '\0';
    DIR* d = opendir(last ? dir : ".");
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      if (fnmatch(pattern, e->d_name, FNM_CASEFOLD) == 0) {
        found = true;
        break;
      }
    }
    closedir(d);
    return found;
  }

  int OpenRead(std::string_view path, int* handle) override {
    char host[PATH_MAX];
    int last = 0;
    bool exists = false;
    if (int err = ResolvePath(path, host, &last, &exists)) return err;
    if (!exists) return dos::kFileNotFound;
    int fd = open(host, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
    struct stat st;
    // Opening a directory for reading succeeds on Unix, so it has to be refused here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      return dos::kAccessDenied;
    }
    return Adopt(fd, handle);
  }

  // May return fewer bytes than asked for; `*got` is 0 at the end of the file.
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

  // Prepares a new, empty file that takes the target's place at Close. Until then the target keeps
  // its content, and a failure on the way leaves it untouched.
  int OpenReplace(std::string_view path, int* handle) override {
    char host[PATH_MAX];
    int last = 0;
    bool exists = false;
    if (int err = ResolvePath(path, host, &last, &exists)) return err;
    mode_t mode;
    struct stat st;
    bool keep_owner = false;
    if (exists) {
      char real[PATH_MAX];
      // Replacing a link's target, not the link, keeps the sysop's layout.
      if (lstat(host, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (realpath(host, real) == nullptr)
          return HostErrorToDos(errno, HostOp::kOpen);
        snprintf(host, PATH_MAX, "%s", real);
        // The temporary file must lie in the real file's directory, because rename cannot cross
        // file systems; so `last` is found anew.
        char* slash = strrchr(host, '/');
        last = slash ? static_cast<int>(slash - host + 1) : 0;
      }
      if (stat(host, &st) != 0) return HostErrorToDos(errno, HostOp::kOpen);
      if (S_ISDIR(st.st_mode)) return dos::kAccessDenied;
      // The new file must not slip past what the old one forbids.
      if (faccessat(AT_FDCWD, host, W_OK, AT_EACCESS) != 0)
        return HostErrorToDos(errno, HostOp::kOpen);
      mode = st.st_mode & 07777;
      keep_owner = true;
    } else {
      // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
      // mode 0644.
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    int h = NewHandle();
    if (h < 0) return dos::kTooManyOpenFiles;
    OpenFile& f = open_files[h];
    snprintf(f.target_path, PATH_MAX, "%s", host);
    int dir_len = last;
    if (dir_len + 20 >= PATH_MAX) {
      f.in_use = false;
      return dos::kPathNotFound;
    }
    memcpy(f.temp_path, host, dir_len);
    snprintf(f.temp_path + dir_len, PATH_MAX - dir_len, ".natalbox-XXXXXX");
    int fd = mkostemp(f.temp_path, O_CLOEXEC);
    // No temporary file exists yet, so freeing the slot is all the cleanup needed.
    if (fd < 0) {
      f.in_use = false;
      return HostErrorToDos(errno, HostOp::kOpen);
    }
    f.fd = fd;
    f.replace = true;
    // mkostemp creates the file with mode 0600, whatever the old file had.
    if (fchmod(fd, mode) != 0) {
      // The error is translated before Discard, whose own system calls may change errno.
      int err = HostErrorToDos(errno, HostOp::kOpen);
      Discard(h);
      return err;
    }
    // Only root may give a file away; for anyone else the owner is theirs.
    if (keep_owner && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
        fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) {
      int err = HostErrorToDos(errno, HostOp::kOpen);
      Discard(h);
      return err;
    }
    *handle = h;
    return dos::kOk;
  }

  // The file must exist already. It is opened for reading too, so ReadAt works on the same handle.
  int OpenAppend(std::string_view path, int* handle) override {
    char host[PATH_MAX];
    int last = 0;
    bool exists = false;
    if (int err = ResolvePath(path, host, &last, &exists)) return err;
    if (!exists) return dos::kFileNotFound;
    // Appending writers on several nodes each land whole at the end.
    int fd = open(host, O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return HostErrorToDos(errno, HostOp::kOpen);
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

  // pread leaves the handle's own position alone, so this can be mixed with Read.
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

  // With O_APPEND set, writes go to the end wherever the position is, so the flag is cleared
  // first. It stays cleared for this handle, and later writes land at the position.
  int Seek(int handle, long long offset) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    int flags = fcntl(f->fd, F_GETFL);
    if (flags < 0 || fcntl(f->fd, F_SETFL, flags & ~O_APPEND) != 0 ||
        lseek(f->fd, offset, SEEK_SET) < 0)
      return HostErrorToDos(errno, HostOp::kRead);
    return dos::kOk;
  }

  int Write(int handle, const char* buf, int n) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    // write may take only part of the buffer; the loop goes on with the rest. A result of 0 is an
    // error, as retrying could loop forever.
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

  // The handle is free afterwards even when an error is returned.
  int Close(int handle) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return dos::kInvalidHandle;
    if (!f->replace) {
      int r = close(f->fd);
      f->in_use = false;
      return r == 0 ? dos::kOk : HostErrorToDos(errno, HostOp::kWrite);
    }
    int err = dos::kOk;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (fsync(f->fd) != 0) err = HostErrorToDos(errno, HostOp::kWrite);
    if (close(f->fd) != 0 && err == dos::kOk)
      err = HostErrorToDos(errno, HostOp::kWrite);
    f->fd = -1;
    if (err == dos::kOk && rename(f->temp_path, f->target_path) != 0)
      err = HostErrorToDos(errno, HostOp::kWrite);
    // The first error is the one reported, and the target keeps its old content.
    if (err != dos::kOk) unlink(f->temp_path);
    f->in_use = false;
    return err;
  }

  // Gives up a replacement without touching its target; a handle opened for reading or appending
  // is just closed.
  void Discard(int handle) override {
    OpenFile* f = Get(handle);
    if (f == nullptr) return;
    if (f->fd >= 0) close(f->fd);
    if (f->replace) unlink(f->temp_path);
    f->in_use = false;
  }

 private:
  // Takes ownership of `fd`, closing it when no slot is free.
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
FileSystem* current = &host_file_system;

}  // namespace

// Removes the names only: slots and descriptors stay open, and a later Close would fail at its
// rename.
void RemoveReplacementFiles() {
  for (const OpenFile& f : open_files) {
    if (f.in_use && f.replace) unlink(f.temp_path);
  }
}

FileSystem& Fs() { return *current; }

void SetFileSystem(FileSystem* fs) {
  current = fs != nullptr ? fs : &host_file_system;
}
