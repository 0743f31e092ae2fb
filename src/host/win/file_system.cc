// The host file system on Windows: DOS paths are Windows paths, names are
// matched without regard to case by the system itself, and a path's bytes
// are CP437, as the BBS wrote them.

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "host/shared/cp437.h"
#include "host/signals.h"
#include "host/win/host_file_system.h"
#include "host/win/wide_path.h"
#include "host/win/win_error.h"

namespace {

// As the table's, for the helpers here.
constexpr int kWidePath = 4096;

// The console's control handler reaches the replacements through it
// (RemoveReplacementFiles).
const HostFileSystem* signal_instance = nullptr;

// The fixed start of a replacement's new file, then the process and a count.
constexpr wchar_t kTempPrefix[] = L".natalbox-";
constexpr size_t kTempPrefixLength = 10;

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int LastError(HostOp op) { return WinErrorToDos(GetLastError(), op); }

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The DOS path as a full Windows path, past the classic limit with the
// prefix that lifts it. False when it is empty or too long.
bool FullPath(std::string_view dos_path, wchar_t* out) {
  if (dos_path.empty() || dos_path.size() >= kWidePath / 2) return false;
  wchar_t asked[kWidePath / 2 + 1];
  DosToWide(dos_path, asked);
  const DWORD room = kWidePath - kLongPrefixLength;
  const DWORD got = GetFullPathNameW(asked, room, out, nullptr);
  if (got == 0 || got >= room) return false;
  LiftPathLimit(out);
  return true;
}

// A Windows path in the CP437 bytes the program shows; '?' for a character
// the PC's set lacks.
void ToDosBytes(const wchar_t* path, char* out, size_t size) {
  if (wcsncmp(path, L"\\\\?\\", 4) == 0) path += 4;
  size_t n = 0;
  for (; *path != L'\0' && n + 1 < size; ++path) {
    const int byte = *path < 0x80 ? *path : UnicodeToCp437(*path);
    out[n++] = static_cast<char>(byte < 0 ? '?' : byte);
  }
  out[n] = '\0';
}

// A path ending in a separator names the directory itself.
bool EndsInSeparator(const wchar_t* path) {
  const size_t n = wcslen(path);
  return n > 0 && path[n - 1] == L'\\';
}

int Attributes(const wchar_t* path, DWORD* attributes) {
  *attributes = GetFileAttributesW(path);
  return *attributes == INVALID_FILE_ATTRIBUTES ? LastError(HostOp::kOpen)
                                                : dos::kOk;
}

// Only a file on disk is read or written: a directory or a device in a
// file's place is refused.
int OpenDiskFile(const wchar_t* path, DWORD access, HANDLE* h) {
  *h = CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL, nullptr);
  if (*h == INVALID_HANDLE_VALUE) return LastError(HostOp::kOpen);
  if (GetFileType(*h) != FILE_TYPE_DISK) {
    CloseHandle(*h);
    return dos::kAccessDenied;
  }
  return dos::kOk;
}

// Whether the handle may be had; nothing is changed.
bool MayOpen(const wchar_t* path, DWORD access, DWORD flags) {
  const HANDLE h = CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING,
                               flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

// The file a replacement goes to: through a link, the link's target, so
// that the sysop's layout stays. `target` holds the full path on entry.
int FindReplaceTarget(wchar_t* target) {
  DWORD attributes = 0;
  const int err = Attributes(target, &attributes);
  // A new file, in a directory that is there.
  if (err == dos::kFileNotFound) return dos::kOk;
  if (err != dos::kOk) return err;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return dos::kAccessDenied;
  // The new file must not slip past what the old one forbids.
  if (attributes & FILE_ATTRIBUTE_READONLY) return dos::kAccessDenied;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return dos::kOk;
  const HANDLE h = CreateFileW(target, FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError(HostOp::kOpen);
  const DWORD n = GetFinalPathNameByHandleW(h, target, kWidePath, 0);
  const int final_err = n == 0 || n >= kWidePath ? LastError(HostOp::kOpen) : 0;
  CloseHandle(h);
  return final_err;
}

// The offset of the name after the last separator.
size_t NameOffset(const wchar_t* path) {
  const wchar_t* slash = wcsrchr(path, L'\\');
  return slash == nullptr ? 0 : static_cast<size_t>(slash - path + 1);
}

// Whether the file goes when its last handle is closed.
bool MarkForRemoval(HANDLE h, bool remove) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = remove;
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition,
                                    sizeof disposition);
}

// A new file beside the target, named by the process and a count so that
// two runs never meet.
int CreateTemp(const wchar_t* target, wchar_t* temp, HANDLE* h) {
  const size_t dir = NameOffset(target);
  if (dir + 32 >= kWidePath) return dos::kPathNotFound;
  memcpy(temp, target, dir * sizeof(wchar_t));
  static unsigned count = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    swprintf(temp + dir, 32, L"%ls%lx-%x", kTempPrefix, GetCurrentProcessId(),
             count++);
    *h = CreateFileW(temp, GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*h != INVALID_HANDLE_VALUE) {
      // Gone with its handle until the commit keeps it, however the
      // process ends: a control event, TerminateProcess, a crash.
      if (MarkForRemoval(*h, true)) return dos::kOk;
      const int err = LastError(HostOp::kOpen);
      CloseHandle(*h);
      DeleteFileW(temp);
      return err;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return LastError(HostOp::kOpen);
  }
  return dos::kAccessDenied;
}

// Puts a finished replacement in place of its target: its bytes on disk
// before the move, the move on disk when it returns. The new file goes on
// any failure.
int CommitReplacement(HANDLE h, const wchar_t* temp, const wchar_t* target) {
  int err = dos::kOk;
  if (!FlushFileBuffers(h)) err = LastError(HostOp::kWrite);
  if (err == dos::kOk && !MarkForRemoval(h, false))
    err = LastError(HostOp::kWrite);
  if (!CloseHandle(h) && err == dos::kOk) err = LastError(HostOp::kWrite);
  if (err == dos::kOk &&
      !MoveFileExW(temp, target,
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = LastError(HostOp::kWrite);
  if (err != dos::kOk) DeleteFileW(temp);
  return err;
}

// A lock among the program's runs: a mutex named after the entry's final
// path, which the system spells one way however the path was asked. Windows
// locks no directory, and a lock on a file's bytes would stop the BBS reading
// them; the mutex is let go when its process dies, as the Linux lock is.
int NameLock(const wchar_t* path, wchar_t* name) {
  const HANDLE h =
      CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError(HostOp::kOpen);
  wchar_t final_path[kWidePath];
  const DWORD n = GetFinalPathNameByHandleW(h, final_path, kWidePath, 0);
  const int err = n == 0 || n >= kWidePath ? LastError(HostOp::kOpen) : 0;
  CloseHandle(h);
  if (err != dos::kOk) return err;
  // Object names are short: the path goes in as its FNV-1a hash.
  unsigned long long hash = 14695981039346656037ull;
  for (DWORD i = 0; i < n; ++i) {
    hash ^= final_path[i];
    hash *= 1099511628211ull;
  }
  swprintf(name, 64, L"Local\\natalbox-lock-%016llx", hash);
  return dos::kOk;
}

// Whether a name is one CreateTemp makes: the prefix, then hex digits, a
// dash and hex digits.
bool IsTempName(const wchar_t* name) {
  if (wcsncmp(name, kTempPrefix, kTempPrefixLength) != 0) return false;
  const wchar_t* p = name + kTempPrefixLength;
  for (int part = 0; part < 2; ++part) {
    const wchar_t* digits = p;
    while (iswxdigit(*p)) ++p;
    if (p == digits || (part == 0 && *p++ != L'-')) return false;
  }
  return *p == L'\0';
}

long long FileTimeSeconds(const FILETIME& t) {
  ULARGE_INTEGER u;
  u.LowPart = t.dwLowDateTime;
  u.HighPart = t.dwHighDateTime;
  return static_cast<long long>(u.QuadPart / 10'000'000);
}

}  // namespace

HostFileSystem::HostFileSystem() {
  static_assert(kWidePath == ::kWidePath);
  signal_instance = this;
}

HostFileSystem::~HostFileSystem() {
  if (signal_instance == this) signal_instance = nullptr;
}

int HostFileSystem::NewHandle(Kind kind) {
  const int h = open_files_.Take();
  if (h < 0) return -1;
  OpenFile& f = open_files_[h];
  f.handle = INVALID_HANDLE_VALUE;
  f.kind = kind;
  f.written = false;
  return h;
}

int HostFileSystem::Adopt(void* file, Kind kind, int* handle) {
  const int h = NewHandle(kind);
  if (h < 0) {
    CloseHandle(file);
    return dos::kTooManyOpenFiles;
  }
  open_files_[h].handle = file;
  *handle = h;
  return dos::kOk;
}

int HostFileSystem::Exists(std::string_view path) {
  if (path.empty()) return dos::kFileNotFound;  // no name, no entry
  wchar_t full[kWidePath];
  if (!FullPath(path, full)) return dos::kPathNotFound;
  if (EndsInSeparator(full) || !HasWildcard(path)) {
    DWORD attributes = 0;
    if (Attributes(full, &attributes) == dos::kOk)
      return EndsInSeparator(full) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)
                 ? dos::kFileNotFound
                 : dos::kOk;
  } else {
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(full, &found);
    if (h != INVALID_HANDLE_VALUE) {
      FindClose(h);
      return dos::kOk;
    }
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
      error == ERROR_INVALID_NAME || error == ERROR_NO_MORE_FILES)
    return dos::kFileNotFound;
  return WinErrorToDos(error, HostOp::kOpen);
}

int HostFileSystem::OpenRead(std::string_view path, int* handle) {
  wchar_t full[kWidePath];
  if (!FullPath(path, full)) return dos::kPathNotFound;
  HANDLE h;
  if (int err = OpenDiskFile(full, GENERIC_READ, &h)) return err;
  return Adopt(h, Kind::kRead, handle);
}

int HostFileSystem::Read(int handle, char* buf, int n, int* got) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  DWORD r = 0;
  if (!ReadFile(f->handle, buf, static_cast<DWORD>(n), &r, nullptr))
    return LastError(HostOp::kRead);
  *got = static_cast<int>(r);
  return dos::kOk;
}

int HostFileSystem::OpenReplace(std::string_view path, int* handle) {
  // Before the program first holds a new file, which an ending must remove
  // (the tie: host/signals.h).
  InstallEndingHandlers();
  // A read handle until its new file is there.
  const int h = NewHandle(Kind::kRead);
  if (h < 0) return dos::kTooManyOpenFiles;
  OpenFile& f = open_files_[h];
  HANDLE file = INVALID_HANDLE_VALUE;
  int err = FullPath(path, f.target) ? FindReplaceTarget(f.target)
                                     : dos::kPathNotFound;
  // The control handler, on its own thread, waits until the new file is
  // marked for removal and its entry is a replacement.
  const EndingSignalHold hold;
  if (err == dos::kOk) err = CreateTemp(f.target, f.temp, &file);
  if (err != dos::kOk) {
    f.in_use = false;
    return err;
  }
  f.handle = file;
  f.kind = Kind::kReplace;
  *handle = h;
  return dos::kOk;
}

int HostFileSystem::OpenAppend(std::string_view path, int* handle) {
  wchar_t full[kWidePath];
  if (!FullPath(path, full)) return dos::kPathNotFound;
  HANDLE h;
  // Without the right to write anywhere but the end, writers on several
  // nodes each land whole at the end.
  if (int err = OpenDiskFile(full, FILE_GENERIC_READ | FILE_APPEND_DATA, &h))
    return err;
  return Adopt(h, Kind::kAppend, handle);
}

int HostFileSystem::Size(int handle, long long* size) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  LARGE_INTEGER s;
  if (!GetFileSizeEx(f->handle, &s)) return LastError(HostOp::kRead);
  *size = s.QuadPart;
  return dos::kOk;
}

int HostFileSystem::ReadAt(int handle, long long offset, char* buf, int n,
                           int* got) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const HANDLE h = f->handle;
  // A read at an offset moves the file's position; Tell must not see it.
  LARGE_INTEGER zero = {}, at = {};
  if (!SetFilePointerEx(h, zero, &at, FILE_CURRENT))
    return LastError(HostOp::kRead);
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD r = 0;
  int err = dos::kOk;
  if (!ReadFile(h, buf, static_cast<DWORD>(n), &r, &where) &&
      GetLastError() != ERROR_HANDLE_EOF)
    err = LastError(HostOp::kRead);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && err == dos::kOk)
    err = LastError(HostOp::kRead);
  *got = static_cast<int>(r);
  return err;
}

// The end is set where the position stands, so the position is put back
// after; as a Seek, it ends an append handle's writing at the end.
int HostFileSystem::Truncate(int handle, long long size) {
  long long at = 0;
  if (int err = Tell(handle, &at)) return err;
  if (int err = Seek(handle, size)) return err;
  if (!SetEndOfFile(open_files_[handle].handle))
    return LastError(HostOp::kWrite);
  return Seek(handle, at);
}

int HostFileSystem::Seek(int handle, long long offset) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  if (f->kind == Kind::kAppend) {
    // From here on writes land where asked: the same file, opened anew
    // with the right to write anywhere.
    const HANDLE any =
        ReOpenFile(f->handle, GENERIC_READ | GENERIC_WRITE, kShareAll, 0);
    if (any == INVALID_HANDLE_VALUE) return LastError(HostOp::kRead);
    CloseHandle(f->handle);
    f->handle = any;
    f->kind = Kind::kRead;
  }
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!SetFilePointerEx(f->handle, at, nullptr, FILE_BEGIN))
    return LastError(HostOp::kRead);
  return dos::kOk;
}

int HostFileSystem::Tell(int handle, long long* offset) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  LARGE_INTEGER zero = {}, at = {};
  if (!SetFilePointerEx(f->handle, zero, &at, FILE_CURRENT))
    return LastError(HostOp::kRead);
  *offset = at.QuadPart;
  return dos::kOk;
}

int HostFileSystem::Write(int handle, const char* buf, int n) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  f->written = true;
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(f->handle, buf, static_cast<DWORD>(n), &w, nullptr))
      return LastError(HostOp::kWrite);
    if (w == 0) return dos::kDiskWriteError;
    buf += w;
    n -= static_cast<int>(w);
  }
  return dos::kOk;
}

int HostFileSystem::Close(int handle) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return dos::kInvalidHandle;
  const HANDLE h = f->handle;
  int err = dos::kOk;
  switch (f->kind) {
    case Kind::kReplace:
      err = CommitReplacement(h, f->temp, f->target);
      break;
    case Kind::kLock:
      ReleaseMutex(h);
      [[fallthrough]];
    case Kind::kRead:
    case Kind::kAppend:
      // What was written in place, an appended entry, is on disk before the
      // program goes on to record it elsewhere.
      if (f->written && !FlushFileBuffers(h)) err = LastError(HostOp::kWrite);
      if (!CloseHandle(h) && err == dos::kOk) err = LastError(HostOp::kWrite);
  }
  f->in_use = false;
  return err;
}

void HostFileSystem::Discard(int handle) {
  OpenFile* f = Get(handle);
  if (f == nullptr) return;
  if (f->kind == Kind::kLock) ReleaseMutex(f->handle);
  // A replacement's new file goes with its handle.
  CloseHandle(f->handle);
  f->in_use = false;
}

int HostFileSystem::Inspect(std::string_view path, EntryInfo* info) {
  *info = {};
  wchar_t full[kWidePath];
  if (!FullPath(path, full)) return dos::kPathNotFound;
  ToDosBytes(full, info->host_path, sizeof info->host_path);
  DWORD attributes = 0;
  if (int err = Attributes(full, &attributes)) return err;
  // Found: each component as it is spelt on disk.
  wchar_t on_disk[kWidePath];
  const DWORD n = GetLongPathNameW(full, on_disk, kWidePath);
  if (n > 0 && n < kWidePath)
    ToDosBytes(on_disk, info->host_path, sizeof info->host_path);
  const bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (directory) {
    info->kind = EntryInfo::Kind::kDirectory;
    info->readable =
        MayOpen(full, FILE_LIST_DIRECTORY, FILE_FLAG_BACKUP_SEMANTICS);
    info->writable = MayOpen(full, FILE_ADD_FILE | FILE_DELETE_CHILD,
                             FILE_FLAG_BACKUP_SEMANTICS);
    return dos::kOk;
  }
  HANDLE h;
  const int open_err = OpenDiskFile(full, FILE_READ_ATTRIBUTES, &h);
  if (open_err == dos::kAccessDenied) {
    info->kind = EntryInfo::Kind::kOther;
    return dos::kOk;
  }
  if (open_err != dos::kOk) return open_err;
  CloseHandle(h);
  info->kind = EntryInfo::Kind::kFile;
  info->readable = MayOpen(full, GENERIC_READ, 0);
  info->writable = !(attributes & FILE_ATTRIBUTE_READONLY) &&
                   MayOpen(full, GENERIC_WRITE, 0);
  if (info->writable) {
    // The directory a rewrite's new file would be made in.
    wchar_t target[kWidePath];
    memcpy(target, full, sizeof full);
    if (int err = FindReplaceTarget(target)) return err;
    target[NameOffset(target)] = L'\0';
    info->replaceable =
        MayOpen(target, FILE_ADD_FILE, FILE_FLAG_BACKUP_SEMANTICS);
  }
  return dos::kOk;
}

int HostFileSystem::OpenLock(std::string_view path, int timeout_ms,
                             int* handle) {
  wchar_t full[kWidePath];
  if (!FullPath(path, full)) return dos::kPathNotFound;
  DWORD attributes = 0;
  if (int err = Attributes(full, &attributes)) return err;
  wchar_t name[64];
  if (int err = NameLock(full, name)) return err;
  const int h = NewHandle(Kind::kLock);
  if (h < 0) return dos::kTooManyOpenFiles;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  // An abandoned mutex is one whose run was killed: it is ours now.
  const DWORD waited =
      mutex == nullptr
          ? WAIT_FAILED
          : WaitForSingleObject(mutex, static_cast<DWORD>(timeout_ms));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const int err =
        waited == WAIT_TIMEOUT ? dos::kLockViolation : LastError(HostOp::kOpen);
    if (mutex != nullptr) CloseHandle(mutex);
    open_files_[h].in_use = false;
    return err;
  }
  open_files_[h].handle = mutex;
  *handle = h;
  return dos::kOk;
}

int HostFileSystem::FindLeftovers(std::string_view dir, LeftoverFile* found,
                                  int max, int* count) {
  *count = 0;
  wchar_t pattern[kWidePath];
  if (!FullPath(dir, pattern)) return dos::kPathNotFound;
  DWORD attributes = 0;
  if (int err = Attributes(pattern, &attributes)) return err;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return dos::kPathNotFound;
  size_t n = wcslen(pattern);
  if (n + kTempPrefixLength + 3 > kWidePath) return dos::kPathNotFound;
  if (!EndsInSeparator(pattern)) pattern[n++] = L'\\';
  swprintf(pattern + n, kWidePath - n, L"%ls*", kTempPrefix);
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES
               ? dos::kOk
               : WinErrorToDos(error, HostOp::kOpen);
  }
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const long long now = FileTimeSeconds(now_time);
  int err = dos::kOk;
  do {
    if (*count == max || !IsTempName(entry.cFileName)) continue;
    LeftoverFile& file = found[(*count)++];
    ToDosBytes(entry.cFileName, file.name, sizeof file.name);
    // A clock set back since makes a file of the future: no age yet.
    file.age_seconds =
        std::max(0LL, now - FileTimeSeconds(entry.ftLastWriteTime));
  } while (FindNextFileW(search, &entry));
  if (GetLastError() != ERROR_NO_MORE_FILES)
    err = WinErrorToDos(GetLastError(), HostOp::kRead);
  FindClose(search);
  return err;
}

// Runs in the console's control handler, on a thread of its own, while the
// program's thread may be anywhere. A new file marked for removal goes with
// its handle anyway; this takes the one a commit has just kept.
void HostFileSystem::RemoveReplacementFiles() const {
  for (const OpenFile& f : open_files_) {
    if (f.in_use && f.kind == Kind::kReplace) DeleteFileW(f.temp);
  }
}

void RemoveReplacementFiles() {
  if (signal_instance != nullptr) signal_instance->RemoveReplacementFiles();
}

// Not looked up on Windows: a report names no type there.
int HostFileSystem::VolumeType(std::string_view, char* type, int) {
  type[0] = '\0';
  return dos::kOk;
}
