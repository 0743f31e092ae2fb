/*
 * Injects one fault at a chosen point in a run of file operations. The overrides wrap the call to
 * the base class in a lambda and hand it to Step, which counts it, journals it, and then either
 * returns the error code or runs the lambda. Operations after the fault go through again, so a
 * caller's cleanup can be observed. Discard is not overridden here: it reaches the inner file
 * system without being counted, journalled or failed.
 */
#ifndef NATALBOX_TESTING_FAULTY_FILE_SYSTEM_H_
#define NATALBOX_TESTING_FAULTY_FILE_SYSTEM_H_

#include <string>
#include <vector>

#include "testing/forwarding_file_system.h"

// Passes every operation on but fails the one numbered `fail_at` (from 1)
// with `code`, and keeps a journal of what was asked.
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  // Counting starts at 1, so a fail_at of 0 matches nothing and operations() then gives the length
  // of an undisturbed run.
  FaultyFileSystem(FileSystem& inner, int fail_at, int code)
      : ForwardingFileSystem(inner), fail_at_(fail_at), code_(code) {}

  int operations() const { return count_; }
  // The failed operation is listed too: with fail_at 3 it is entry 2. Operations on a handle are
  // listed by name alone, without the handle.
  const std::vector<std::string>& journal() const { return journal_; }
  bool failed() const { return failed_; }

  int Exists(std::string_view path) override {
    return Step("exists " + std::string(path),
                [&] { return ForwardingFileSystem::Exists(path); });
  }
  // On the failing step the lambda does not run, so the inner file system is not asked and *handle
  // keeps the value the caller gave it.
  int OpenRead(std::string_view path, int* handle) override {
    return Step("open-read " + std::string(path),
                [&] { return ForwardingFileSystem::OpenRead(path, handle); });
  }
  int Read(int handle, char* buf, int n, int* got) override {
    return Step("read", [&] {
      return ForwardingFileSystem::Read(handle, buf, n, got);
    });
  }
  int OpenReplace(std::string_view path, int* handle) override {
    return Step("open-replace " + std::string(path), [&] {
      return ForwardingFileSystem::OpenReplace(path, handle);
    });
  }
  int OpenAppend(std::string_view path, int* handle) override {
    return Step("open-append " + std::string(path),
                [&] { return ForwardingFileSystem::OpenAppend(path, handle); });
  }
  int Size(int handle, long long* size) override {
    return Step("size",
                [&] { return ForwardingFileSystem::Size(handle, size); });
  }
  int ReadAt(int handle, long long offset, char* buf, int n,
             int* got) override {
    return Step("read-at", [&] {
      return ForwardingFileSystem::ReadAt(handle, offset, buf, n, got);
    });
  }
  int Truncate(int handle, long long size) override {
    return Step("truncate",
                [&] { return ForwardingFileSystem::Truncate(handle, size); });
  }
  int Seek(int handle, long long offset) override {
    return Step("seek",
                [&] { return ForwardingFileSystem::Seek(handle, offset); });
  }
  int Tell(int handle, long long* offset) override {
    return Step("tell",
                [&] { return ForwardingFileSystem::Tell(handle, offset); });
  }
  int Write(int handle, const char* buf, int n) override {
    return Step("write",
                [&] { return ForwardingFileSystem::Write(handle, buf, n); });
  }
  int Close(int handle) override {
    // A failed close still ends the use of the handle, as on the host.
    if (count_ + 1 == fail_at_) {
      // Step will not reach the inner file system on this count, so the handle has to be released
      // here or it would stay open.
      ForwardingFileSystem::Discard(handle);
      // The lambda is not run: Step raises count_ to fail_at_ and returns code_.
      return Step("close", [] { return 0; });
    }
    return Step("close", [&] { return ForwardingFileSystem::Close(handle); });
  }
  int Inspect(std::string_view path, EntryInfo* info) override {
    return Step("inspect " + std::string(path),
                [&] { return ForwardingFileSystem::Inspect(path, info); });
  }
  int OpenLock(std::string_view path, int timeout_ms, int* handle) override {
    return Step("open-lock " + std::string(path), [&] {
      return ForwardingFileSystem::OpenLock(path, timeout_ms, handle);
    });
  }
  int FindLeftovers(std::string_view dir, LeftoverFile* found, int max,
                    int* count) override {
    *count = 0;
    // The count is cleared before Step, so a failed search still reports zero entries.
    return Step("find-leftovers " + std::string(dir), [&] {
      return ForwardingFileSystem::FindLeftovers(dir, found, max, count);
    });
  }

 private:
  // Runs op at most once and before returning, which is why the lambdas may capture their caller's
  // arguments by reference.
  template <typename Op>
  int Step(std::string what, Op op) {
    ++count_;
    journal_.push_back(std::move(what));
    // Equality limits the fault to a single operation; a >= here would fail the later ones as
    // well.
    if (count_ == fail_at_) {
      failed_ = true;
      return code_;
    }
    return op();
  }

  int fail_at_;
  int code_;
  int count_ = 0;
  bool failed_ = false;
  std::vector<std::string> journal_;
};

#endif  // NATALBOX_TESTING_FAULTY_FILE_SYSTEM_H_
