#include "host/std_out.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/dos_error.h"
#include "testing/temp_dir.h"

namespace {

// File descriptor 1 on a fresh file for as long as the object lives.
class StdOutOnFile {
 public:
  StdOutOnFile() {
    file_ = open(dir_.Path("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(file_, 0);
    fflush(stdout);
    saved_ = dup(1);
    EXPECT_EQ(dup2(file_, 1), 1);
  }
  ~StdOutOnFile() {
    dup2(saved_, 1);
    close(saved_);
    close(file_);
  }
  std::string Written() const {
    char buf[8192];
    const ssize_t n = pread(file_, buf, sizeof buf, 0);
    return std::string(buf, n > 0 ? n : 0);
  }

 private:
  TempDir dir_;
  int file_ = -1;
  int saved_ = -1;
};

// Every write arrives whole and is no failure, the one of a single byte
// (the last flush of a line's end) too.
TEST(HostStdOutTest, WritesOfEveryLengthArriveWhole) {
  for (int length : {1, 2, 3, 80, 4097}) {
    SCOPED_TRACE(length);
    const std::string bytes(length, 'x');
    int status = -1;
    std::string written;
    {
      StdOutOnFile file;
      HostStdOut out;
      status = out.Write(bytes.data(), length);
      written = file.Written();
    }
    EXPECT_EQ(status, dos::kOk);
    EXPECT_EQ(written, bytes);
  }
}

TEST(HostStdOutTest, AWriteThatFailsGivesItsCode) {
  StdOutOnFile file;
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ASSERT_EQ(dup2(full, 1), 1);
  close(full);
  HostStdOut out;
  EXPECT_NE(out.Write("x", 1), dos::kOk);
}

}  // namespace
