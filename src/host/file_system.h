#ifndef NATALBOX_HOST_FILE_SYSTEM_H_
#define NATALBOX_HOST_FILE_SYSTEM_H_

#include <limits.h>

#include <string_view>

#include "base/dos_error.h"

#ifdef _WIN32
// Windows paths reach past the classic 260 with the prefix that lifts it.
constexpr int kHostPathMax = 4096;
constexpr int kHostNameMax = 255;
// Whether a DOS path's drive letter names a drive of the host's own.
constexpr bool kHostDriveLetters = true;
// What ends each directory of a host path.
constexpr char kHostSeparator = '\\';
#endif
#ifndef _WIN32
constexpr int kHostPathMax = PATH_MAX;
constexpr int kHostNameMax = NAME_MAX;
constexpr bool kHostDriveLetters = false;
constexpr char kHostSeparator = '/';
#endif

// What a lookup finds, for a report on the setup: what the program would
// meet there and whether its user may do what a run does with it.
struct EntryInfo {
  enum class Kind { kFile, kDirectory, kOther };
  Kind kind;
  // A file: may be opened for reading. A directory: may be listed, and so
  // locked.
  bool readable;
  // A file: may be written in place. A directory: files may be made,
  // replaced and removed in it.
  bool writable;
  // A file: may be replaced whole, as a rewrite does, in the directory of
  // the file a link points at.
  bool replaceable;
  // The host path a run would use, each component spelt as on disk, from
  // the root; for a path not found, the path as written, from the root.
  char host_path[kHostPathMax];
};

// A replacement's new file that a killed run left behind (no later run
// removes it), for a report.
struct LeftoverFile {
  char name[kHostNameMax + 1];
  long long age_seconds;  // since it was last written
};

// The host file system as the program sees it: DOS paths (backslashes,
// names matched without regard to letter case) and DOS error codes. Every
// operation returns 0 or a code. Narrow so that tests can fail any step.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A directory search: entries of every kind, * and ? in the last part.
  // 0 found, kFileNotFound when the name or a directory on the way is not
  // there, any other code when the search itself failed.
  virtual int Exists(std::string_view path) = 0;

  virtual int OpenRead(std::string_view path, int* handle) = 0;
  // Reads up to n bytes; *got is 0 at the end of the file.
  virtual int Read(int handle, char* buf, int n, int* got) = 0;

  // A new file beside `path` that replaces it whole when closed, so a
  // failure or a kill never leaves a torn file behind.
  virtual int OpenReplace(std::string_view path, int* handle) = 0;
  // An existing file, for reading its tail and writing over its end.
  virtual int OpenAppend(std::string_view path, int* handle) = 0;
  virtual int Size(int handle, long long* size) = 0;
  virtual int ReadAt(int handle, long long offset, char* buf, int n,
                     int* got) = 0;
  virtual int Truncate(int handle, long long size) = 0;
  // Where the next Write of an append handle lands, instead of the end.
  virtual int Seek(int handle, long long offset) = 0;
  // Where the handle's last Write ended, or where Seek put it; 0 before
  // either.
  virtual int Tell(int handle, long long* offset) = 0;

  virtual int Write(int handle, const char* buf, int n) = 0;
  // Ends the use of a handle; a replacement is synced and renamed into place,
  // a file written in place synced.
  virtual int Close(int handle) = 0;
  // Gives up a handle after a failure; a replacement is removed unseen.
  virtual void Discard(int handle) = 0;

  // The entry a path names, looked up as every other operation looks it up,
  // following a link; changes nothing. 0 found, kFileNotFound when the name
  // is not there, kPathNotFound when a directory on the way is not, or the
  // code of a failed lookup, with `info->host_path` filled in every case.
  virtual int Inspect(std::string_view path, EntryInfo* info) = 0;

  // An advisory lock, exclusive among the program's runs, on an existing
  // file or directory, held until Close. Waits at most `timeout_ms`, then
  // gives kLockViolation and no handle. Nothing stops a program that takes
  // no lock.
  virtual int OpenLock(std::string_view path, int timeout_ms, int* handle) = 0;

  // The leftover new files of replacements in the directory `dir` names,
  // up to `max` of them, as listed; changes nothing. 0, or the code of a
  // lookup or listing that failed.
  virtual int FindLeftovers(std::string_view dir, LeftoverFile* found, int max,
                            int* count) = 0;

  // The type of the file system the directory `dir` names lies on, as the
  // host calls it ("ext4", "vfat", "fuse.sshfs"), for a report; "" where
  // the host does not tell. 0, or the code of a lookup or read that failed.
  virtual int VolumeType(std::string_view dir, char* type, int size) = 0;
};

#endif  // NATALBOX_HOST_FILE_SYSTEM_H_
