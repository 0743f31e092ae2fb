#ifndef NATALBOX_HOST_LINUX_HOST_FILE_SYSTEM_H_
#define NATALBOX_HOST_LINUX_HOST_FILE_SYSTEM_H_

#include <limits.h>

#include <string_view>

#include "host/file_system.h"
#include "host/linux/path_resolver.h"
#include "host/shared/handle_table.h"

// The host's own file system, one at a time: the signal handlers reach its
// table of open files through the one instance (see host/signals.h).
class HostFileSystem final : public FileSystem {
 public:
  HostFileSystem();
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  int Exists(std::string_view path) override;
  int OpenRead(std::string_view path, int* handle) override;
  int Read(int handle, char* buf, int n, int* got) override;
  int OpenReplace(std::string_view path, int* handle) override;
  int OpenAppend(std::string_view path, int* handle) override;
  int Size(int handle, long long* size) override;
  int ReadAt(int handle, long long offset, char* buf, int n, int* got) override;
  int Truncate(int handle, long long size) override;
  int Seek(int handle, long long offset) override;
  int Tell(int handle, long long* offset) override;
  int Write(int handle, const char* buf, int n) override;
  int Close(int handle) override;
  void Discard(int handle) override;
  int Inspect(std::string_view path, EntryInfo* info) override;
  int OpenLock(std::string_view path, int timeout_ms, int* handle) override;
  int FindLeftovers(std::string_view dir, LeftoverFile* found, int max,
                    int* count) override;
  int VolumeType(std::string_view dir, char* type, int size) override;

  // One entry of the table of open files. The signal handlers read
  // `in_use`, `replace` and `temp_path`.
  struct OpenFile {
    bool in_use;
    int fd;
    bool replace;
    bool written;  // synced at its close when written in place
    int dir_len;   // of target_path, with its last '/'
    char temp_path[PATH_MAX];
    char target_path[PATH_MAX];
  };

  // Removes the new files of the replacements not yet closed;
  // async-signal-safe.
  void RemoveReplacementFiles() const;

 private:
  static constexpr int kMaxHandles = 4;

  int NewHandle();
  OpenFile* Get(int handle) { return open_files_.Get(handle); }
  int Adopt(int fd, int* handle);

  HandleTable<OpenFile, kMaxHandles> open_files_;
  PathResolver resolver_;
};

#endif  // NATALBOX_HOST_LINUX_HOST_FILE_SYSTEM_H_
