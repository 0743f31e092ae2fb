/*
 * Gives test doubles a base in which each call becomes the same call on one wrapped FileSystem,
 * with arguments, handles and result passed through unchanged. It keeps no state but the
 * reference, so a handle means whatever the target takes it to mean. A double that hands out
 * handles of its own must therefore also override the calls that take them.
 */
#ifndef NATALBOX_TESTING_FORWARDING_FILE_SYSTEM_H_
#define NATALBOX_TESTING_FORWARDING_FILE_SYSTEM_H_

#include <string_view>

#include "host/file_system.h"

// Hands every operation to another file system; a double derives from it
// and overrides only where it differs.
class ForwardingFileSystem : public FileSystem {
 public:
  // Keeps a reference, not a copy, so the target must outlive this object.
  explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}

  int Exists(std::string_view path) override { return target_.Exists(path); }
  int OpenRead(std::string_view path, int* handle) override {
    return target_.OpenRead(path, handle);
  }
  int Read(int handle, char* buf, int n, int* got) override {
    return target_.Read(handle, buf, n, got);
  }
  int OpenReplace(std::string_view path, int* handle) override {
    return target_.OpenReplace(path, handle);
  }
  int OpenAppend(std::string_view path, int* handle) override {
    return target_.OpenAppend(path, handle);
  }
  int Size(int handle, long long* size) override {
    return target_.Size(handle, size);
  }
  int ReadAt(int handle, long long offset, char* buf, int n,
             int* got) override {
    return target_.ReadAt(handle, offset, buf, n, got);
  }
  int Truncate(int handle, long long size) override {
    return target_.Truncate(handle, size);
  }
  int Seek(int handle, long long offset) override {
    return target_.Seek(handle, offset);
  }
  int Tell(int handle, long long* offset) override {
    return target_.Tell(handle, offset);
  }
  int Write(int handle, const char* buf, int n) override {
    return target_.Write(handle, buf, n);
  }
  int Close(int handle) override { return target_.Close(handle); }
  void Discard(int handle) override { target_.Discard(handle); }
  int Inspect(std::string_view path, EntryInfo* info) override {
    return target_.Inspect(path, info);
  }
  int OpenLock(std::string_view path, int timeout_ms, int* handle) override {
    return target_.OpenLock(path, timeout_ms, handle);
  }

 protected:
  // Lets an override add its own behaviour and then reach the wrapped system; calling the same
  // method on itself would recurse.
  FileSystem& target() { return target_; }

  // Protected here, yet still reached by virtual dispatch when the call is made through a
  // FileSystem reference.
  int FindLeftovers(std::string_view dir, LeftoverFile* found, int max,
                    int* count) override {
    return target_.FindLeftovers(dir, found, max, count);
  }
  int VolumeType(std::string_view dir, char* type, int size) override {
    return target_.VolumeType(dir, type, size);
  }

 private:
  FileSystem& target_;
};

#endif  // NATALBOX_TESTING_FORWARDING_FILE_SYSTEM_H_
