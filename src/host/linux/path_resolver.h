#ifndef NATALBOX_HOST_LINUX_PATH_RESOLVER_H_
#define NATALBOX_HOST_LINUX_PATH_RESOLVER_H_

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string_view>

enum class Presence { kFound, kNoName, kNoDirectory };

// A DOS path as a host path: backslashes become separators and each
// component takes the spelling it has on disk.
struct Resolved {
  char path[PATH_MAX];
  int last;  // offset of the final component
  Presence presence;
};

// The host path as asked, with '/' for every backslash; false when it is
// empty or too long.
bool HostSpelling(std::string_view dos_path, char* path, size_t* n);

// Finds each component of a DOS path without regard to ASCII case, the
// first in byte order of the entries that match. Each directory is listed
// once for the life of the resolver, which is one run: the run changes no
// directory before it reads it, and what it puts in one it tells the
// resolver (Added). A directory locked is listed anew (Locked), so that
// what the lock guards is read as the other nodes left it.
class PathResolver {
 public:
  PathResolver();
  ~PathResolver();
  PathResolver(const PathResolver&) = delete;
  PathResolver& operator=(const PathResolver&) = delete;

  // 0 with `r` filled in, or the code of a lookup that failed; a name or a
  // directory not there is no failure but `r->presence`.
  int Resolve(std::string_view dos_path, Resolved* r);
  // For what must be there: kFileNotFound for a name missing,
  // kPathNotFound for a directory on the way.
  int ResolveExisting(std::string_view dos_path, Resolved* r);
  // A directory search: 0 found, kFileNotFound when the name or a directory
  // on the way is not there, * and ? matching in the last part.
  int Search(std::string_view dos_path);

  // The run has put a file at `host_path` (by a rename), whose directory is
  // its first `dir_length` bytes.
  void Added(const char* host_path, int dir_length);
  // The name `r` found in a listing is gone: its directory is listed again
  // when next asked.
  void Forget(const Resolved& r);
  // The directory open as `fd` is now locked: what was listed of it before
  // is dropped. 0 or the code of a failed look.
  int Locked(int fd);

 private:
  static constexpr int kListings = 12;
  static constexpr int kDirectories = 4;
  static constexpr size_t kInlineArena = 32 * 1024;

  static constexpr int kAnswers = 4;

  // A name looked up in a listing, asked again in the same spelling as a
  // run does: the name's offset in the arena, and the offset + 1 of the
  // entry found, 0 for none.
  struct Answer {
    uint32_t name;
    uint32_t entry;
    uint16_t length;
  };

  // One directory's entries: the kernel's records, in the arena, as read;
  // then those the run added, chained through their offsets.
  struct Listing {
    bool used;
    int path_length;
    char path[PATH_MAX];  // empty or ending in '/'
    uint32_t begin;
    uint32_t end;
    uint32_t added;  // arena offset + 1 of the last added, 0 for none
    int answers;
    Answer answer[kAnswers];
    dev_t device;
    ino_t inode;
  };

  // An absolute path's directory as asked and as found, so that its
  // components are not looked up one by one again.
  struct ResolvedDirectory {
    int asked_length;  // 0 in an unused slot
    char asked[PATH_MAX];
    int resolved_length;
    char resolved[PATH_MAX];
  };

  // 0 with `*listing` set; with `*listing` null, the directory could not
  // be opened (errno); any other return, its reading failed.
  int List(const char* dir, size_t dir_length, Listing** listing);
  int FindFolded(const char* dir, size_t dir_length, const char* name,
                 char* found, Presence* presence);
  int MatchPattern(const Resolved& r);
  Listing* Cached(const char* dir, size_t dir_length);
  // Calls `visit` with each entry of `listing`, as read and as added.
  template <typename Visit>
  void ForEachEntry(const Listing& listing, Visit visit) const;
  size_t StartResolution(const char* path, size_t n, char* out, size_t* i,
                         size_t* o);
  void RememberDirectory(const char* asked, size_t length, const char* resolved,
                         size_t resolved_length);
  // Room for `more` bytes past the arena's end, and a word of slack after.
  bool Reserve(size_t more);

  Listing listings_[kListings];
  int next_listing_;
  ResolvedDirectory directories_[kDirectories];
  int next_directory_;
  char* arena_;
  size_t arena_used_;
  size_t arena_size_;
  // Left unset, as are the paths of the slots: zeroing them would cost
  // more than the rest of a run's start.
  alignas(8) char inline_arena_[kInlineArena];
};

#endif  // NATALBOX_HOST_LINUX_PATH_RESOLVER_H_
