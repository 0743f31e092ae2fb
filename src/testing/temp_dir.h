#ifndef NATALBOX_TESTING_TEMP_DIR_H_
#define NATALBOX_TESTING_TEMP_DIR_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>

// A fresh directory in the system's temporary one (TMPDIR, on Windows the
// one the system gives), or under `parent` (a file system a test mounted),
// that the test works in: the current directory while the object lives,
// then removed with everything in it. Names are relative to it.
class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& parent = {})
      : old_(std::filesystem::current_path()) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base =
        parent.empty() ? fs::temp_directory_path(error) : parent;
    if (error) {
      ADD_FAILURE() << "no temporary directory: " << error.message();
      return;
    }
    // Wine gives processes the same few ids: a random name is new.
    std::random_device random;
    for (int tries = 0; tries < 100 && path_.empty(); ++tries) {
      const fs::path path =
          base / ("natalbox-test-" + std::to_string(random()));
      if (fs::create_directory(path, error)) path_ = path.string();
      if (error) break;
    }
    if (path_.empty()) {
      ADD_FAILURE() << "cannot make a directory in " << base.string() << ": "
                    << error.message();
      return;
    }
    fs::current_path(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
    if (path_.empty()) return;
    // Directories the test made closed, and read-only files on Windows,
    // would stop the removal.
    namespace fs = std::filesystem;
    // One entry that cannot be opened up must not keep the rest closed.
    std::error_code skipped;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    skipped);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         !ignored && it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (!it->is_symlink(skipped)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                        skipped);
      }
    }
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(file) << "cannot create " << path << ": " << strerror(errno);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    ASSERT_TRUE(file) << "short write to " << path;
    SetMode(name, mode);
  }
  void MakeDir(std::string_view name, mode_t mode = 0755) const {
    const std::string path = Path(name);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ASSERT_FALSE(error) << "cannot make " << path;
    SetMode(name, mode);
  }
  // On Windows only the owner's write bit tells: the read-only attribute.
  // A file system that keeps no modes (FAT) answers ENOSYS: the entry
  // keeps the one mode it has.
  void SetMode(std::string_view name, mode_t mode) const {
    const std::string path = Path(name);
    std::error_code error;
    std::filesystem::permissions(
        path, static_cast<std::filesystem::perms>(mode & 07777), error);
    ASSERT_TRUE(!error || error == std::errc::function_not_supported)
        << "chmod " << path << ": " << error.message();
  }
  // A file's bytes; one that cannot be read fails the test and gives "".
  std::string Read(std::string_view name) const {
    const std::string path = Path(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      ADD_FAILURE() << "cannot read " << path << ": " << strerror(errno);
      return {};
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // An entry of any kind, a dangling link too.
  bool Has(std::string_view name) const {
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(Path(name), error));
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
