#include "host/linux/path_resolver.h"

#include <dirent.h>
#include <endian.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/dos_error.h"
#include "host/linux/host_error.h"
#include "host/linux/system_call.h"

namespace {

// The least room a read of a listing is given: records of the longest names.
constexpr size_t kMinRoom = 4096;
constexpr size_t kFirstMapping = size_t{1} << 20;
// Arena offsets are 32 bits.
constexpr size_t kMaxArena = size_t{1} << 30;

bool HasWildcard(const char* name) {
  return strchr(name, '*') != nullptr || strchr(name, '?') != nullptr;
}

// Only a name that is not there, or a directory on the way that is not,
// is missing; any other failure of a lookup is an error of its own.
bool IsMissing(int host_errno) {
  return host_errno == ENOENT || host_errno == ENOTDIR;
}

char FoldAscii(char c, bool upper) {
  if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

// As strcasecmp in the C locale, which the program never leaves, and
// without the call.
bool EqualFolded(const char* a, const char* b) {
  for (; *a != '\0'; ++a, ++b) {
    if (*a != *b && FoldAscii(*a, false) != FoldAscii(*b, false)) return false;
  }
  return *b == '\0';
}

// A record's size and its name's first byte with bit 5 clear, which
// letters differ in by case, read as one word: most entries differ in it.
static_assert(offsetof(dirent64, d_name) == offsetof(dirent64, d_reclen) + 3);
constexpr uint32_t kSizeAndInitial = 0xDF00FFFF;
inline uint32_t SizeAndInitial(const dirent64* entry) {
  uint32_t word;
  memcpy(&word,
         reinterpret_cast<const char*>(entry) + offsetof(dirent64, d_reclen),
         sizeof word);
  return le32toh(word) & kSizeAndInitial;
}

// The size the kernel gives the entry of a name this long: its NUL, then
// padding to 8 bytes. Most names of another length show in it.
constexpr unsigned short RecordSize(size_t name_length) {
  return (offsetof(dirent64, d_name) + name_length + 1 + 7) & ~size_t{7};
}

// Of the spellings a name folds to, one with no lower-case letter comes
// first in byte order: when it is there as asked, no other can win.
bool FirstOfItsSpellings(const char* name) {
  for (; *name != '\0'; ++name) {
    if (*name >= 'a' && *name <= 'z') return false;
  }
  return true;
}

// A file system blind to case finds a name in every spelling, and only its
// listing tells the one on disk: the name at `name_at`, in lower case,
// reaching the entry `st` says so. Changes the name in `path`.
bool BlindToCase(char* path, size_t name_at, const struct stat& st) {
  bool letters = false;
  for (char* c = path + name_at; *c != '\0'; ++c) {
    letters = letters || (*c >= 'A' && *c <= 'Z');
    *c = FoldAscii(*c, false);
  }
  struct stat other;
  return letters && Sys(lstat, path, &other) == 0 &&
         other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

// For a directory that may be searched but not listed: the name as
// written, in upper case, in lower case. `dir` is empty or ends in '/'.
int ProbeSpellings(const char* dir, size_t dir_length, const char* name,
                   char* found, Presence* presence) {
  const size_t length = strlen(name);
  if (dir_length + length >= PATH_MAX) return dos::kPathNotFound;
  char path[PATH_MAX];
  memcpy(path, dir, dir_length);
  for (int form = 0; form < 3; ++form) {
    for (size_t i = 0; i <= length; ++i) {
      path[dir_length + i] =
          form == 0 ? name[i] : FoldAscii(name[i], form == 1);
    }
    struct stat st;
    if (Sys(lstat, path, &st) == 0) {
      memcpy(found, path + dir_length, length + 1);
      *presence = Presence::kFound;
      return dos::kOk;
    }
    if (!IsMissing(errno)) return HostErrorToDos(errno, HostOp::kOpen);
  }
  return dos::kOk;
}

// A pattern is no name to fold: only an entry of that very name. `out`
// holds the directory, ending in '/' or empty; the name is put after it.
int FindVerbatim(char* out, size_t o, const char* name, size_t length,
                 char* found, Presence* presence) {
  memcpy(out + o, name, length + 1);
  struct stat st;
  *presence = Presence::kFound;
  if (Sys(lstat, out, &st) != 0) {
    if (errno == ENOTDIR)
      *presence = Presence::kNoDirectory;
    else if (errno == ENOENT)
      *presence = Presence::kNoName;
    else
      return HostErrorToDos(errno, HostOp::kOpen);
  }
  out[o] = '\0';
  if (*presence == Presence::kFound) memcpy(found, name, length + 1);
  return dos::kOk;
}

}  // namespace

bool HostSpelling(std::string_view dos_path, char* path, size_t* n) {
  if (dos_path.empty() || dos_path.size() >= PATH_MAX - 1) return false;
  *n = 0;
  for (char c : dos_path) path[(*n)++] = (c == '\\') ? '/' : c;
  path[*n] = '\0';
  return true;
}

PathResolver::PathResolver()
    : next_listing_(0),
      next_directory_(0),
      arena_(inline_arena_),
      arena_used_(0),
      arena_size_(kInlineArena) {
  for (Listing& listing : listings_) listing.used = false;
  for (ResolvedDirectory& d : directories_) d.asked_length = 0;
}

PathResolver::~PathResolver() {
  if (arena_ != inline_arena_) munmap(arena_, arena_size_);
}

bool PathResolver::Reserve(size_t more) {
  const size_t needed = arena_used_ + more;
  if (needed <= arena_size_) return true;
  const bool mapped = arena_ != inline_arena_;
  size_t size = mapped ? arena_size_ * 2 : kFirstMapping;
  while (size < needed) size *= 2;
  if (size > kMaxArena) return false;
  void* grown = mapped ? mremap(arena_, arena_size_, size, MREMAP_MAYMOVE)
                       : mmap(nullptr, size, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED) return false;
  if (!mapped) memcpy(grown, inline_arena_, arena_used_);
  arena_ = static_cast<char*>(grown);
  arena_size_ = size;
  return true;
}

template <typename Visit>
void PathResolver::ForEachEntry(const Listing& listing, Visit visit) const {
  const char* const arena = arena_;
  for (uint32_t at = listing.begin; at < listing.end;) {
    const auto* entry = reinterpret_cast<const dirent64*>(arena + at);
    at += entry->d_reclen;
    visit(entry);
  }
  for (uint32_t at = listing.added; at != 0;) {
    const auto* entry = reinterpret_cast<const dirent64*>(arena + at - 1);
    at = static_cast<uint32_t>(entry->d_off);
    visit(entry);
  }
}

PathResolver::Listing* PathResolver::Cached(const char* dir,
                                            size_t dir_length) {
  for (Listing& listing : listings_) {
    if (listing.used && listing.path_length == static_cast<int>(dir_length) &&
        memcmp(listing.path, dir, dir_length) == 0)
      return &listing;
  }
  return nullptr;
}

int PathResolver::List(const char* dir, size_t dir_length, Listing** listing) {
  *listing = nullptr;
  const int fd =
      Sys(open, dir_length ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return dos::kOk;
  // The slot taken is the oldest: a directory pushed out is listed again.
  Listing& l = listings_[next_listing_];
  l.used = false;
  const size_t start = arena_used_;
  int err = dos::kOk;
  struct stat st;
  if (Sys(fstat, fd, &st) != 0) err = HostErrorToDos(errno, HostOp::kRead);
  while (err == dos::kOk) {
    if (!Reserve(kMinRoom)) {
      err = dos::kNotEnoughMemory;
      break;
    }
    const ssize_t n =
        Sys(getdents64, fd, arena_ + arena_used_, arena_size_ - arena_used_);
    if (n < 0) {
      // A directory removed before or while it is read: what it held is not
      // known, and a name not seen is no name missing.
      err = errno == ENOENT ? dos::kPathNotFound
                            : HostErrorToDos(errno, HostOp::kRead);
    }
    if (n <= 0) break;
    arena_used_ += static_cast<size_t>(n);
  }
  CloseFd(fd);
  if (err != dos::kOk) {
    arena_used_ = start;
    return err;
  }
  l.begin = static_cast<uint32_t>(start);
  l.end = static_cast<uint32_t>(arena_used_);
  l.added = 0;
  l.answers = 0;
  l.path_length = static_cast<int>(dir_length);
  memcpy(l.path, dir, dir_length);
  l.device = st.st_dev;
  l.inode = st.st_ino;
  l.used = true;
  next_listing_ = (next_listing_ + 1) % kListings;
  *listing = &l;
  return dos::kOk;
}

// Looks in `dir` (empty or ending in '/', `dir_length` bytes and a NUL)
// for the entries `name` matches without regard to ASCII case and takes
// the first in byte order, whatever the spelling asked for, so that every
// spelling reaches the same file.
int PathResolver::FindFolded(const char* dir, size_t dir_length,
                             const char* name, char* found,
                             Presence* presence) {
  *presence = Presence::kNoName;
  Listing* listing = Cached(dir, dir_length);
  const size_t length = strlen(name);
  if (listing == nullptr && FirstOfItsSpellings(name)) {
    // Found as asked, the name needs no listing; not found, the listing
    // says which other spelling is there, or what failed.
    char path[PATH_MAX];
    if (dir_length + length < PATH_MAX) {
      memcpy(path, dir, dir_length);
      memcpy(path + dir_length, name, length + 1);
      struct stat st;
      if (Sys(lstat, path, &st) == 0 && !BlindToCase(path, dir_length, st)) {
        memcpy(found, name, length + 1);
        *presence = Presence::kFound;
        return dos::kOk;
      }
    }
  }
  if (listing == nullptr) {
    if (int err = List(dir, dir_length, &listing)) return err;
    if (listing == nullptr) {
      // The current directory of a run cannot be missing.
      if (IsMissing(errno) && dir_length == 0) return dos::kPathNotFound;
      if (IsMissing(errno)) {
        *presence = Presence::kNoDirectory;
        return dos::kOk;
      }
      if (errno == EACCES)
        return ProbeSpellings(dir, dir_length, name, found, presence);
      return HostErrorToDos(errno, HostOp::kOpen);
    }
  }
  for (int a = 0; a < listing->answers; ++a) {
    const Answer& answer = listing->answer[a];
    if (answer.length != length ||
        memcmp(arena_ + answer.name, name, length) != 0)
      continue;
    if (answer.entry != 0) {
      const auto* entry =
          reinterpret_cast<const dirent64*>(arena_ + answer.entry - 1);
      memcpy(found, entry->d_name, length + 1);
      *presence = Presence::kFound;
    }
    return dos::kOk;
  }
  const uint32_t wanted =
      (RecordSize(length) |
       static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24) &
      kSizeAndInitial;
  const dirent64* first = nullptr;
  ForEachEntry(*listing, [&](const dirent64* entry) {
    if (SizeAndInitial(entry) != wanted || !EqualFolded(entry->d_name, name))
      return;
    if (first == nullptr || strcmp(entry->d_name, first->d_name) < 0)
      first = entry;
  });
  if (first != nullptr) {
    memcpy(found, first->d_name, length + 1);
    *presence = Presence::kFound;
  }
  const uint32_t entry =
      first ? static_cast<uint32_t>(reinterpret_cast<const char*>(first) -
                                    arena_) +
                  1
            : 0;
  // Without room the name is looked for again when asked again.
  const size_t room = (length + 7) & ~size_t{7};  // records stay aligned
  if (listing->answers < kAnswers && Reserve(room)) {
    memcpy(arena_ + arena_used_, name, length);
    listing->answer[listing->answers++] = {static_cast<uint32_t>(arena_used_),
                                           entry,
                                           static_cast<uint16_t>(length)};
    arena_used_ += room;
  }
  return dos::kOk;
}

void PathResolver::RememberDirectory(const char* asked, size_t length,
                                     const char* resolved,
                                     size_t resolved_length) {
  ResolvedDirectory& d = directories_[next_directory_];
  next_directory_ = (next_directory_ + 1) % kDirectories;
  memcpy(d.asked, asked, length);
  d.asked_length = static_cast<int>(length);
  memcpy(d.resolved, resolved, resolved_length);
  d.resolved_length = static_cast<int>(resolved_length);
}

// Where the resolution of `path` begins: its root, and for an absolute
// path the directory resolved before when it is remembered. Gives how
// much of `path` is taken (`*i`) and written (`*o`), and the length of the
// directory to remember once it is reached, 0 for none.
size_t PathResolver::StartResolution(const char* path, size_t n, char* out,
                                     size_t* i, size_t* o) {
  *i = *o = 0;
  if (path[0] == '/') {
    out[(*o)++] = '/';
    while (path[*i] == '/') ++*i;
  }
  out[*o] = '\0';
  if (path[0] != '/' || path[n - 1] == '/') return 0;
  const size_t length = static_cast<size_t>(strrchr(path, '/') - path) + 1;
  for (const ResolvedDirectory& d : directories_) {
    if (d.asked_length != static_cast<int>(length) ||
        memcmp(d.asked, path, length) != 0)
      continue;
    memcpy(out, d.resolved, d.resolved_length);
    *o = d.resolved_length;
    out[*o] = '\0';
    *i = length;
    return 0;
  }
  return length;
}

int PathResolver::Resolve(std::string_view dos_path, Resolved* r) {
  r->presence = Presence::kFound;
  char path[PATH_MAX];
  size_t n = 0;
  if (!HostSpelling(dos_path, path, &n)) return dos::kPathNotFound;
  char* out = r->path;
  size_t i = 0;
  size_t o = 0;
  const size_t directory_length = StartResolution(path, n, out, &i, &o);
  while (true) {
    const size_t start = i;
    if (start == directory_length && directory_length > 1)
      RememberDirectory(path, directory_length, out, o);
    while (path[i] != '\0' && path[i] != '/') ++i;
    const size_t length = i - start;
    while (path[i] == '/') ++i;
    const bool final = path[i] == '\0';
    if (length == 0) {  // the path ended in a separator: the directory itself
      r->last = static_cast<int>(o);
      return dos::kOk;
    }
    if (length > NAME_MAX) return dos::kPathNotFound;
    char name[NAME_MAX + 1];
    memcpy(name, path + start, length);
    name[length] = '\0';
    char found[NAME_MAX + 1];
    Presence presence = Presence::kFound;
    if (const int err =
            HasWildcard(name)
                ? FindVerbatim(out, o, name, length, found, &presence)
                : FindFolded(out, o, name, found, &presence))
      return err;
    memcpy(out + o, presence == Presence::kFound ? found : name, length + 1);
    r->last = static_cast<int>(o);
    o += length;
    if (presence != Presence::kFound) {
      // A name missing on the way is a directory missing.
      r->presence = final ? presence : Presence::kNoDirectory;
      return dos::kOk;
    }
    if (final) return dos::kOk;
    out[o++] = '/';
    out[o] = '\0';
  }
}

int PathResolver::ResolveExisting(std::string_view dos_path, Resolved* r) {
  if (int err = Resolve(dos_path, r)) return err;
  if (r->presence == Presence::kNoName) return dos::kFileNotFound;
  if (r->presence == Presence::kNoDirectory) return dos::kPathNotFound;
  return dos::kOk;
}

// Whether an entry in the final component's directory matches its pattern.
int PathResolver::MatchPattern(const Resolved& r) {
  const size_t dir_length = static_cast<size_t>(r.last);
  char dir[PATH_MAX];
  memcpy(dir, r.path, dir_length);
  dir[dir_length] = '\0';
  Listing* listing = Cached(dir, dir_length);
  if (listing == nullptr) {
    if (int err = List(dir, dir_length, &listing)) return err;
    if (listing == nullptr) {
      return IsMissing(errno) ? dos::kFileNotFound
                              : HostErrorToDos(errno, HostOp::kOpen);
    }
  }
  const char* pattern = r.path + r.last;
  bool matched = false;
  ForEachEntry(*listing, [&](const dirent64* entry) {
    const char* name = entry->d_name;
    if (matched || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return;
    matched = fnmatch(pattern, name, FNM_CASEFOLD) == 0;
  });
  return matched ? dos::kOk : dos::kFileNotFound;
}

int PathResolver::Search(std::string_view dos_path) {
  if (dos_path.empty()) return dos::kFileNotFound;  // no name, no entry
  Resolved r;
  if (int err = Resolve(dos_path, &r)) return err;
  if (r.presence == Presence::kFound) return dos::kOk;
  if (r.presence == Presence::kNoDirectory || !HasWildcard(r.path + r.last))
    return dos::kFileNotFound;
  return MatchPattern(r);
}

void PathResolver::Added(const char* host_path, int dir_length) {
  Listing* listing = Cached(host_path, static_cast<size_t>(dir_length));
  if (listing == nullptr) return;
  const char* name = host_path + dir_length;
  const size_t length = strlen(name);
  const unsigned short size = RecordSize(length);
  bool there = false;
  ForEachEntry(*listing, [&](const dirent64* entry) {
    there =
        there || (entry->d_reclen == size && strcmp(entry->d_name, name) == 0);
  });
  if (there) return;
  // Without room the directory is listed again when next asked.
  if (length > NAME_MAX || !Reserve(size)) {
    listing->used = false;
    return;
  }
  auto* entry = reinterpret_cast<dirent64*>(arena_ + arena_used_);
  entry->d_ino = 0;
  entry->d_off = listing->added;
  entry->d_reclen = size;
  entry->d_type = DT_UNKNOWN;
  memcpy(entry->d_name, name, length + 1);
  listing->added = static_cast<uint32_t>(arena_used_) + 1;
  arena_used_ += size;
  // A name answered missing may be this one.
  listing->answers = 0;
}

void PathResolver::Forget(const Resolved& r) {
  Listing* listing = Cached(r.path, static_cast<size_t>(r.last));
  if (listing != nullptr) listing->used = false;
}

int PathResolver::Locked(int fd) {
  struct stat st;
  if (Sys(fstat, fd, &st) != 0)
    return HostDirectoryErrorToDos(errno, HostOp::kOpen);
  // No time a file system keeps says that nothing changed since the
  // listing: a whole second, or two, hides another node's new file.
  for (Listing& listing : listings_) {
    if (listing.used && listing.device == st.st_dev &&
        listing.inode == st.st_ino)
      listing.used = false;
  }
  return dos::kOk;
}
