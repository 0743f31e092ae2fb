#ifndef NATALBOX_TESTS_E2E_FILE_TREE_H_
#define NATALBOX_TESTS_E2E_FILE_TREE_H_

// Trees of files: a fresh directory a test lays a BBS out in, and snapshots
// that tell which paths a run changed.

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_dir.h"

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

// The tests' one temporary directory, which the program's runs are laid
// out in.
using ::TempDir;

// Every entry under the directory, the directory itself not listed.
Tree Snapshot(const TempDir& dir);

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_FILE_TREE_H_
