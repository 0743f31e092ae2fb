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

TempDir::TempDir() {
  char name[] = "/tmp/natalbox-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << strerror(errno);
    return;
  }
  path_ = name;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // Directories the test made read-only would stop the removal.
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) {
      chmod(it->path().c_str(), 0755);
    }
  }
  chmod(path_.c_str(), 0755);
  fs::remove_all(path_, error);
}

std::string TempDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes,
                        mode_t mode) const {
  std::string path = Path(relative);
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  ASSERT_FALSE(error) << "cannot make the directories of " << path;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << "cannot create " << path << ": " << strerror(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  close(fd);
  ASSERT_EQ(done, bytes.size()) << "short write to " << path;
  SetMode(relative, mode);
}

void TempDir::MakeDir(std::string_view relative, mode_t mode) const {
  std::string path = Path(relative);
  std::error_code error;
  fs::create_directories(path, error);
  ASSERT_FALSE(error) << "cannot make " << path;
  SetMode(relative, mode);
}

void TempDir::SetMode(std::string_view relative, mode_t mode) const {
  std::string path = Path(relative);
  ASSERT_EQ(chmod(path.c_str(), mode), 0)
      << "chmod " << path << ": " << strerror(errno);
}

std::string TempDir::ReadFile(std::string_view relative) const {
  return ReadFileBytes(Path(relative));
}

bool TempDir::Exists(std::string_view relative) const {
  return PathExists(Path(relative));
}

Tree TempDir::Snapshot() const {
  Tree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string path = it->path().string();
    struct stat st;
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
    tree[it->path().lexically_relative(path_).string()] = entry;
  }
  EXPECT_FALSE(error) << "cannot walk " << path_ << ": " << error.message();
  return tree;
}

}  // namespace e2e
