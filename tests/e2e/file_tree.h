#ifndef NATALBOX_TESTS_E2E_FILE_TREE_H_
#define NATALBOX_TESTS_E2E_FILE_TREE_H_

// Trees of files: a fresh directory a test lays a BBS out in, and snapshots
// that tell which paths a run changed.

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// One entry of a directory tree as a snapshot sees it.
struct TreeEntry {
  char kind;          // 'f' file, 'd' directory, 'l' symbolic link, '?' other
  mode_t mode;        // permission bits
  std::string bytes;  // a file's content, a link's target
  bool operator==(const TreeEntry&) const = default;
};
// Relative path ("drop/door.sys") to entry; the root itself is not listed.
using Tree = std::map<std::string, TreeEntry>;

// The paths created, deleted or changed (content, kind or mode) between two
// snapshots, sorted.
std::vector<std::string> ChangedPaths(const Tree& before, const Tree& after);

// A file's bytes; a file that cannot be read fails the test and gives "".
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Path(std::string_view relative) const;

  // Writes exactly `bytes`, creating missing parent directories; `mode` 0444
  // gives a read-only file.
  void WriteFile(std::string_view relative, std::string_view bytes,
                 mode_t mode = 0644) const;
  void MakeDir(std::string_view relative, mode_t mode = 0755) const;
  void SetMode(std::string_view relative, mode_t mode) const;
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

  Tree Snapshot() const;

 private:
  std::string path_;
};

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_FILE_TREE_H_
