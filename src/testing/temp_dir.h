#ifndef NATALBOX_TESTING_TEMP_DIR_H_
#define NATALBOX_TESTING_TEMP_DIR_H_

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// A fresh directory under /tmp, or under `parent` (a file system a test
// mounted), that the test works in: the current directory while the object
// lives, then removed with everything in it. Names are relative to it.
class TempDir {
 public:
  explicit TempDir(const std::string& parent = "/tmp")
      : old_(std::filesystem::current_path()) {
    std::string pattern = parent + "/natalbox-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp in " << parent << ": " << strerror(errno);
      return;
    }
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    if (path_.empty()) return;
    // Directories the test made closed would stop the removal.
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         !ignored && it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        chmod(it->path().c_str(), 0755);
    }
    chmod(path_.c_str(), 0755);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string Path(std::string_view name) const {
    return path_ + "/" + std::string(name);
  }

  // Exactly `bytes`, with the directories on the way made; `mode` 0444
  // gives a read-only file.
  void Write(std::string_view name, std::string_view bytes,
             mode_t mode = 0644) const {
    const std::string path = Path(name);
    std::error_code error;
    std::filesystem::create_directories(
        std::filesystem::path(path).parent_path(), error);
    ASSERT_FALSE(error) << "cannot make the directories of " << path;
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "cannot create " << path << ": " << strerror(errno);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    ASSERT_EQ(done, bytes.size()) << "short write to " << path;
    SetMode(name, mode);
  }
  void MakeDir(std::string_view name, mode_t mode = 0755) const {
    const std::string path = Path(name);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ASSERT_FALSE(error) << "cannot make " << path;
    SetMode(name, mode);
  }
  // A file system that keeps no modes (FAT) answers ENOSYS: the entry
  // keeps the one mode it has.
  void SetMode(std::string_view name, mode_t mode) const {
    const std::string path = Path(name);
    ASSERT_TRUE(chmod(path.c_str(), mode) == 0 || errno == ENOSYS)
        << "chmod " << path << ": " << strerror(errno);
  }
  // A file's bytes; one that cannot be read fails the test and gives "".
  std::string Read(std::string_view name) const {
    const std::string path = Path(name);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      ADD_FAILURE() << "cannot read " << path << ": " << strerror(errno);
      return {};
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
  }
  // An entry of any kind, a dangling link too.
  bool Has(std::string_view name) const {
    struct stat st;
    return lstat(Path(name).c_str(), &st) == 0;
  }
  // Names in a directory, sorted, to see that nothing was left behind.
  std::string List(std::string_view dir = ".") const {
    std::set<std::string> sorted;
    for (auto& e : std::filesystem::directory_iterator(Path(dir)))
      sorted.insert(e.path().filename().string());
    std::string names;
    for (auto& n : sorted) names += n + " ";
    return names;
  }

 private:
  std::filesystem::path old_;
  std::string path_;
};

// Another directory as the current one while the object lives, for a run
// that starts in a subdirectory of a TempDir.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InDirectory() { std::filesystem::current_path(old_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

#endif  // NATALBOX_TESTING_TEMP_DIR_H_
