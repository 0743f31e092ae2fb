/*
 * Sends file descriptor 1 into a temporary file by duplicating descriptors, so output is caught
 * below stdio; text still in a stdio buffer must be flushed before Output can see it.
 */
#ifndef NATALBOX_TESTING_STD_OUT_CAPTURE_H_
#define NATALBOX_TESTING_STD_OUT_CAPTURE_H_

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

// Points file descriptor 1 at `fd` while it lives.
class StdOutTo {
 public:
  explicit StdOutTo(int fd) : saved_(dup(1)) { dup2(fd, 1); }
  ~StdOutTo() {
    dup2(saved_, 1);
    close(saved_);
  }
  StdOutTo(const StdOutTo&) = delete;

 private:
  int saved_;
};

// Catches what reaches file descriptor 1 while it lives.
class StdOutCapture {
 public:
  StdOutCapture() : file_(MakeFile()), redirect_(fd_) {}
  ~StdOutCapture() {
    close(fd_);
    unlink(file_.c_str());
  }
  std::string Output() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string MakeFile() {
    char pattern[] = "/tmp/natalbox-out-XXXXXX";
    fd_ = mkstemp(pattern);
    return pattern;
  }

  // Members initialise in this order: fd_ gets -1, MakeFile then sets it, and redirect_ uses it
  // last.
  int fd_ = -1;
  std::string file_;
  StdOutTo redirect_;
};

#endif  // NATALBOX_TESTING_STD_OUT_CAPTURE_H_
