#ifndef NATALBOX_PROGRAM_SETUP_LOOKUP_H_
#define NATALBOX_PROGRAM_SETUP_LOOKUP_H_

#include <string_view>

#include "base/dos_error.h"
#include "host/file_system.h"

namespace setup_check {

// What a lookup gave: found, not there, or failed, as the run's search
// tells it; what is there, and the code of an absence, as Inspect does.
struct Lookup {
  int search;
  int code;
  EntryInfo info;
  bool found() const { return search == dos::kOk && code == dos::kOk; }
  bool missing() const {
    return search == dos::kFileNotFound &&
           (code == dos::kFileNotFound || code == dos::kPathNotFound);
  }
  int failure() const {
    return search != dos::kOk && search != dos::kFileNotFound ? search : code;
  }
  bool file() const { return info.kind == EntryInfo::Kind::kFile; }
  bool directory() const { return info.kind == EntryInfo::Kind::kDirectory; }
};

// Looks `path` up as the run's search does, then as Inspect does.
Lookup Look(FileSystem& fs, std::string_view path);

// A directory looked up through its "." is shown without it.
std::string_view HostPath(const Lookup& lookup);

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_LOOKUP_H_
