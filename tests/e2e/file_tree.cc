/*
 * Turns a directory tree into a map from relative path to kind, mode and content, and compares two
 * such maps to list the paths that differ. Snapshot walks the directory and reads regular files
 * through ReadBytes, which reports failure only by its result, while ReadFileBytes wraps the same
 * reader and records a test failure. Nothing is kept between calls, so a test holds both snapshots
 * itself and hands them to ChangedPaths.
 */
#include "file_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadBytes(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  close(fd);
  return bytes;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  std::optional<std::string> bytes = ReadBytes(path);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << path << ": " << strerror(errno);
    return {};
  }
  return *bytes;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ChangedPaths(const Tree& before, const Tree& after) {
  std::vector<std::string> changed;
  // This pass finds deleted and altered paths and the next one created paths, so no path is listed
  // twice; the sort then merges the two runs.
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end() || !(it->second == entry)) changed.push_back(path);
  }
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) changed.push_back(path);
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

Tree Snapshot(const TempDir& dir) {
  const std::string& root = dir.path();
  Tree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string path = it->path().string();
    struct stat st;
    // lstat describes a link itself, so a link to a file is recorded as 'l' with its target, not
    // with the file's bytes.
    if (lstat(path.c_str(), &st) != 0) continue;
    TreeEntry entry{'?', static_cast<mode_t>(st.st_mode & 07777), {}};
    if (S_ISREG(st.st_mode)) {
      entry.kind = 'f';
      entry.bytes = ReadBytes(path).value_or("<unreadable>");
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = 'l';
      entry.bytes = fs::read_symlink(path, error).string();
    }
    tree[it->path().lexically_relative(root).string()] = entry;
  }
  EXPECT_FALSE(error) << "cannot walk " << root << ": " << error.message();
  return tree;
}

}  // namespace e2e
