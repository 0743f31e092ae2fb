#ifndef NATALBOX_TESTING_SYSTEM_CALL_FAULTS_H_
#define NATALBOX_TESTING_SYSTEM_CALL_FAULTS_H_

#include <string>
#include <vector>

// Failures a test cannot provoke on a real disk, injected below the host
// file system: a test executable linked with system_call_faults.cc has its
// own open, getdents64, fsync and the other calls the host makes, which
// pass to the C library unless `injected` says otherwise.
struct Injected {
  // The path faults are limited to: calls on paths that contain it.
  const char* path = nullptr;
  int listing_open_errno = 0;
  int listing_read_errno = 0;
  // Listings of `path` that read whole before the failing ones.
  int listings_passed = 0;
  int lstat_errno = 0;
  int stat_errno = 0;
  // lstat on paths that contain it finds a name in any spelling, as a file
  // system blind to case does (FAT).
  const char* case_blind = nullptr;
  int directory_sync_errno = 0;
  int file_sync_errno = 0;
  int rename_errno = 0;
  int fchmod_errno = 0;
  int fchown_errno = 0;
  // A new file made beside its target, on any path.
  int create_errno = 0;

  // Every other call of this name, on any path, is interrupted (EINTR);
  // close closes and says it was interrupted, as Linux does.
  const char* interrupted = nullptr;
  int interruptions = 0;

  // The calls above made, of every name, interrupted or not.
  int calls = 0;

  int directory_syncs = 0;
  const char* counted_listing = nullptr;  // listings of this very path
  int listings = 0;

  // With `record` set, the calls that make a file durable, in order:
  // "write F", "fsync F", "rename F G D", "fsync-dir D" (names without
  // their directory; D a directory's own name).
  bool record = false;
  std::vector<std::string> events = {};
};
extern Injected injected;

#endif  // NATALBOX_TESTING_SYSTEM_CALL_FAULTS_H_
