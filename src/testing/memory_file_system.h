/*
 * Simulates a file system with a map from path to bytes and a table of open handles. Opening a
 * file to read or append copies its bytes into the handle, and later calls work on that copy, so a
 * Put after the open does not show through it. What is written reaches the map at different
 * moments: an append's bytes at each Write, a replacement's at Close, and a discarded
 * replacement's not at all if it was only written to. Lookups go through Spelled and Folded, which
 * make differing slashes and ASCII case compare equal.
 */
#ifndef NATALBOX_TESTING_MEMORY_FILE_SYSTEM_H_
#define NATALBOX_TESTING_MEMORY_FILE_SYSTEM_H_

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

// Files held in memory, for the steps whose tests need no real disk. Paths
// take '\' or '/'; names match without regard to ASCII case, the first
// spelling in byte order winning, as on the host. A directory is there when
// a file lies in it or it was made with MakeDirectory. A replacement lands
// whole at its close; nothing is there of it before.
class MemoryFileSystem : public FileSystem {
 public:
  // Every Read hands out at most this many bytes (0: all that is asked).
  int read_chunk = 0;

  void Put(std::string_view path, std::string_view bytes) {
    // The key is the spelling given, not one already on disk, so putting "A" and then "a" leaves
    // two entries, of which lookups find "A".
    files_[Spelled(path)] = std::string(bytes);
  }
  void MakeDirectory(std::string_view path) {
    directories_.push_back(Spelled(path));
  }
  // A file's bytes; "missing" when there is none.
  std::string Get(std::string_view path) const {
    const auto* file = Find(path);
    return file ? *file : std::string("missing");
  }
  // The spellings of every file, sorted: what a run left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_) names.push_back(name);
    return names;
  }
  bool AllClosed() const {
    // Closed handles stay in the table with open cleared, so this scan covers every handle handed
    // out, locks included.
    return std::none_of(handles_.begin(), handles_.end(),
                        [](const Handle& h) { return h.open; });
  }

  int Exists(std::string_view path) override {
    if (Find(path) != nullptr || IsDirectory(Spelled(path))) return dos::kOk;
    return dos::kFileNotFound;
  }
  int OpenRead(std::string_view path, int* handle) override {
    if (int err = MustExist(path)) return err;
    // Find and SpellingOnDisk scan in the same order by the same rule, so the name and the bytes
    // come from one entry.
    return NewHandle(Kind::kRead, SpellingOnDisk(path), *Find(path), handle);
  }
  int Read(int handle, char* buf, int n, int* got) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    const size_t left = h->bytes.size() - h->at;
    size_t take = std::min(left, static_cast<size_t>(n));
    // With 10 bytes, read_chunk 4 and n 8, successive reads give 4, 4, 2 and then 0; the end of
    // the file is kOk with *got at 0, not an error.
    if (read_chunk > 0) take = std::min(take, static_cast<size_t>(read_chunk));
    std::memcpy(buf, h->bytes.data() + h->at, take);
    h->at += take;
    *got = static_cast<int>(take);
    return dos::kOk;
  }
  int OpenReplace(std::string_view path, int* handle) override {
    if (!IsDirectory(Parent(Spelled(path)))) return dos::kPathNotFound;
    if (IsDirectory(Spelled(path))) return dos::kAccessDenied;
    // Starts empty whatever the old file holds, and takes the old file's spelling so that Close
    // overwrites that entry instead of adding a second one.
    return NewHandle(Kind::kReplace, SpellingOnDisk(path), "", handle);
  }
  int OpenAppend(std::string_view path, int* handle) override {
    if (int err = MustExist(path)) return err;
    const int err =
        NewHandle(Kind::kAppend, SpellingOnDisk(path), *Find(path), handle);
    if (err == dos::kOk) Get(*handle)->at = Get(*handle)->bytes.size();
    return err;
  }
  int Size(int handle, long long* size) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    *size = static_cast<long long>(h->bytes.size());
    return dos::kOk;
  }
  int ReadAt(int handle, long long offset, char* buf, int n,
             int* got) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    // Clamping the offset makes a read past the end give 0 bytes: of 10 bytes, offset 8 with n 4
    // gives 2, and offset 12 gives none. Neither the handle's position nor read_chunk plays a
    // part.
    const size_t from = std::min(static_cast<size_t>(offset), h->bytes.size());
    const size_t take =
        std::min(h->bytes.size() - from, static_cast<size_t>(n));
    std::memcpy(buf, h->bytes.data() + from, take);
    *got = static_cast<int>(take);
    return dos::kOk;
  }
  int Truncate(int handle, long long size) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    // Growing fills with zero bytes. The position stays, but an append that never seeked writes at
    // the new end, because Write works that out afresh.
    h->bytes.resize(static_cast<size_t>(size));
    Store(*h);
    return dos::kOk;
  }
  int Seek(int handle, long long offset) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    h->at = static_cast<size_t>(offset);
    // Never cleared again: from here on an append handle writes at its own position, not at the
    // end.
    h->seeked = true;
    return dos::kOk;
  }
  // Reports 0 until the handle has written or seeked, even though an append handle's position
  // already stands at the end; a Read alone does not change that.
  int Tell(int handle, long long* offset) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    *offset = h->wrote || h->seeked ? static_cast<long long>(h->at) : 0;
    return dos::kOk;
  }
  int Write(int handle, const char* buf, int n) override {
    Handle* h = Get(handle);
    if (h == nullptr || h->kind == Kind::kRead) return dos::kInvalidHandle;
    // Appending writes land at the end unless a Seek put them elsewhere.
    if (h->kind == Kind::kAppend && !h->seeked) h->at = h->bytes.size();
    // Writing past the end fills the gap with zeros: 3 bytes, a Seek to 5 and a Write of 2 make 7
    // bytes, with zeros at 3 and 4. A write inside the file keeps what follows it.
    if (h->bytes.size() < h->at + n) h->bytes.resize(h->at + n);
    h->bytes.replace(h->at, static_cast<size_t>(n), buf,
                     static_cast<size_t>(n));
    h->at += static_cast<size_t>(n);
    h->wrote = true;
    if (h->kind == Kind::kAppend) Store(*h);
    return dos::kOk;
  }
  int Close(int handle) override {
    Handle* h = Get(handle);
    if (h == nullptr) return dos::kInvalidHandle;
    if (h->kind == Kind::kReplace) files_[h->path] = h->bytes;
    h->open = false;
    return dos::kOk;
  }
  void Discard(int handle) override {
    // Bytes that an append has already stored stay in the file; an unknown or closed handle is
    // ignored.
    if (Handle* h = Get(handle)) h->open = false;
  }
  // Every entry may be read and written; the host path is the path as
  // spelt on disk, from the root.
  int Inspect(std::string_view path, EntryInfo* info) override {
    *info = {};
    // A path that already starts at the root now has two slashes, and the copy below skips one:
    // "a\b" and "/a/b" both give "/a/b". This is filled in even when the entry turns out not to
    // exist.
    const std::string spelled = "/" + SpellingOnDisk(path);
    std::snprintf(info->host_path, sizeof info->host_path, "%s",
                  spelled.c_str() + (spelled.starts_with("//") ? 1 : 0));
    if (Find(path) == nullptr && !IsDirectory(Spelled(path)))
      return IsDirectory(Parent(Spelled(path))) ? dos::kFileNotFound
                                                : dos::kPathNotFound;
    info->kind = Find(path) != nullptr ? EntryInfo::Kind::kFile
                                       : EntryInfo::Kind::kDirectory;
    info->readable = info->writable = true;
    info->replaceable = info->kind == EntryInfo::Kind::kFile;
    return dos::kOk;
  }
  int OpenLock(std::string_view path, int, int* handle) override {
    // The path must already exist, as a file or a directory. The lock is then granted at once,
    // without looking at other lock handles, so the timeout goes unused.
    if (Find(path) == nullptr && !IsDirectory(Spelled(path)))
      return dos::kFileNotFound;
    return NewHandle(Kind::kLock, Spelled(path), "", handle);
  }
  // The files put in the directory under a replacement's name, none aged.
  int FindLeftovers(std::string_view dir, LeftoverFile* found, int max,
                    int* count) override {
    *count = 0;
    // Parent gives "" for a bare name, so "." has to become "" to match files without a directory.
    const std::string folded = Spelled(dir) == "." ? "" : Folded(Spelled(dir));
    for (const auto& [name, bytes] : files_) {
      const std::string base = name.substr(name.rfind('/') + 1);
      // The prefix is 10 characters, so 16 leaves exactly six after it, as in ".natalbox-a1b2c3".
      // Once max entries are filled, further matches are passed over.
      if (Folded(Parent(name)) != folded || base.size() != 16 ||
          !base.starts_with(".natalbox-") || *count == max)
        continue;
      std::snprintf(found[*count].name, sizeof found[*count].name, "%s",
                    base.c_str());
      found[(*count)++].age_seconds = 0;
    }
    return dos::kOk;
  }
  // A file system of no type a report names.
  int VolumeType(std::string_view, char* type, int) override {
    type[0] = '\0';
    return dos::kOk;
  }

 private:
  // Decides what Write may do and when bytes reach files_: kRead refuses writes, kAppend stores at
  // each one, kReplace at Close, and a kLock handle's writes stay in the handle.
  enum class Kind { kRead, kReplace, kAppend, kLock };
  struct Handle {
    Kind kind;
    std::string path;
    std::string bytes;
    size_t at = 0;
    bool open = true;
    bool wrote = false;
    bool seeked = false;
  };

  // Slashes are unified before runs are collapsed, so "a\/b\" becomes "a/b"; a lone "/" survives.
  // "." and ".." are not resolved: "./a" and "a" are different names.
  static std::string Spelled(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    s.erase(std::unique(s.begin(), s.end(),
                        [](char a, char b) { return a == '/' && b == '/'; }),
            s.end());
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  }
  static std::string Folded(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
  }
  // Gives "" both for a bare name and for an entry directly under "/"; IsDirectory accepts "" as
  // present.
  static std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
  }
  // The first spelling in byte order that names the same file.
  const std::string* Find(std::string_view path) const {
    const std::string want = Folded(Spelled(path));
    for (const auto& [name, bytes] : files_)
      if (Folded(name) == want) return &bytes;
    return nullptr;
  }
  // Only whole file names are matched, so a new file keeps its directory part as the caller spelt
  // it.
  std::string SpellingOnDisk(std::string_view path) const {
    const std::string want = Folded(Spelled(path));
    for (const auto& [name, bytes] : files_)
      if (Folded(name) == want) return name;
    return Spelled(path);
  }
  bool IsDirectory(const std::string& path) const {
    if (path.empty() || path == "." || path == "/") return true;
    const std::string want = Folded(path);
    for (const std::string& d : directories_)
      if (Folded(d) == want) return true;
    for (const auto& [name, bytes] : files_) {
      const std::string folded = Folded(name);
      // The slash must follow directly: "data/x" makes "data" a directory, but not "dat". Entries
      // in directories_ imply no parents, so MakeDirectory("a/b") alone does not make "a" exist.
      if (folded.size() > want.size() &&
          folded.compare(0, want.size(), want) == 0 &&
          folded[want.size()] == '/')
        return true;
    }
    return false;
  }
  int MustExist(std::string_view path) const {
    if (Find(path) != nullptr) return dos::kOk;
    if (IsDirectory(Spelled(path))) return dos::kAccessDenied;
    return IsDirectory(Parent(Spelled(path))) ? dos::kFileNotFound
                                              : dos::kPathNotFound;
  }
  int NewHandle(Kind kind, std::string path, std::string bytes, int* handle) {
    // The index is the handle, and entries are never removed, so a number is not reused. The push
    // may move the table, so a pointer from Get must not be kept across an open.
    handles_.push_back({kind, std::move(path), std::move(bytes)});
    *handle = static_cast<int>(handles_.size()) - 1;
    return dos::kOk;
  }
  Handle* Get(int handle) {
    if (handle < 0 || handle >= static_cast<int>(handles_.size()) ||
        !handles_[handle].open)
      return nullptr;
    return &handles_[handle];
  }
  // Writes the handle's whole copy, so of two handles open on one file the last to store decides
  // its content.
  void Store(const Handle& h) { files_[h.path] = h.bytes; }

  // Keyed by normalised spelling with case kept; the map's byte order gives Names its sorting and
  // Find its first match.
  std::map<std::string, std::string> files_;
  std::vector<std::string> directories_;
  std::vector<Handle> handles_;
};

#endif  // NATALBOX_TESTING_MEMORY_FILE_SYSTEM_H_
