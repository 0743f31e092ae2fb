#ifndef NATALBOX_TESTING_TEMP_DIR_H_
#define NATALBOX_TESTING_TEMP_DIR_H_

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

// A fresh directory that the test works in; it is the current directory
// while the object lives, and removed afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/natalbox-test-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Has(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(path_) / name);
  }
  // Names in the directory, sorted, to see that nothing was left behind.
  std::string List(const std::string& dir = ".") const {
    std::string names;
    std::set<std::string> sorted;
    for (auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(path_) / dir))
      sorted.insert(e.path().filename().string());
    for (auto& n : sorted) names += n + " ";
    return names;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

#endif  // NATALBOX_TESTING_TEMP_DIR_H_
