#ifndef NATALBOX_HOST_WIN_HOST_FILE_SYSTEM_H_
#define NATALBOX_HOST_WIN_HOST_FILE_SYSTEM_H_

#include <string_view>

#include "host/file_system.h"
#include "host/shared/handle_table.h"

// The host's own file system, one at a time: the console's control handler
// reaches its table of open files through the one instance (see
// host/signals.h).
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

  // Removes the new files of the replacements not yet closed; safe in the
  // console's control handler, which runs on a thread of its own.
  void RemoveReplacementFiles() const;

 private:
  static constexpr int kMaxHandles = 4;
  // Room for a DOS path of 255 bytes after the longest current directory.
  static constexpr int kWidePath = 4096;

  enum class Kind { kRead, kAppend, kReplace, kLock };
  // One entry of the table of open files, with the paths in the system's
  // own characters. The control handler reads `in_use`, `kind` and `temp`.
  struct OpenFile {
    bool in_use;
    void* handle;  // the system's HANDLE
    Kind kind;
    bool written;  // flushed at its close when written in place
    wchar_t temp[kWidePath];
    wchar_t target[kWidePath];
  };

  int NewHandle(Kind kind);
  OpenFile* Get(int handle) { return open_files_.Get(handle); }
  int Adopt(void* file, Kind kind, int* handle);

  HandleTable<OpenFile, kMaxHandles> open_files_;
};

#endif  // NATALBOX_HOST_WIN_HOST_FILE_SYSTEM_H_
