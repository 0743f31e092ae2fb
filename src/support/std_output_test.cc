/*
 * Checks standard output both ways: redirected, its bytes pass through the buffer of a StdOutput
 * to a sink; on a terminal they are drawn on a fake console's screen and the sink gets none. The
 * host's own sink is tried alone on the real file descriptor 1, which StdOutTo swaps for the
 * length of a scope. Return codes are joined into one string, so that a single comparison also
 * shows their order.
 */
#include "support/std_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testing/fake_console.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

TEST(StdOutTest, RedirectedBytesGoOutExactlyAsTheyAre) {
  std::string bytes = "\x1b[0;1;34m\xdb\xdc\x1b[A\r\n";
  bytes += std::string(1, '\0') + "\x07\x1a";
  // 7 and 256 share no factor, so i * 7 runs through all 256 byte values; the 10019 bytes in all
  // pass the 4096-byte buffer more than twice.
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7);
  FakeConsole fake;
  StdOutBytes sink;
  StdOutput out{fake.console, sink, false};
  std::string report;
  // The cut after three bytes falls inside the first escape sequence.
  report += std::to_string(StdOutWrite(out, bytes.substr(0, 3)));
  report += std::to_string(StdOutWrite(out, bytes.substr(3)));
  report += std::to_string(StdOutFlush(out));
  report += fake.screen().touched ? " drawn" : " untouched";
  EXPECT_EQ(report, "000 untouched");
  EXPECT_EQ(sink.bytes, bytes);
}

TEST(StdOutTest, AFailedWriteGivesTheSinksCodeAndDropsTheBuffer) {
  FakeConsole fake;
  StdOutBytes sink;
  sink.fail_code = 101;
  StdOutput out{fake.console, sink, false};
  std::string r;
  // Four bytes fit in the buffer, so the write itself gives 0 and the sink's 101 shows only at the
  // flush.
  r += std::to_string(StdOutWrite(out, "lost")) + " ";
  r += std::to_string(StdOutFlush(out)) + " ";
  // A buffer's worth fails while writing, not only at the flush.
  r += std::to_string(StdOutWrite(out, std::string(5000, 'x'))) + " ";
  sink.fail_code = 0;
  r += std::to_string(StdOutFlush(out));
  EXPECT_EQ(r, "0 101 101 0");
  // What failed is not sent again.
  EXPECT_EQ(sink.bytes, "");
}

// Points file descriptor 1 at `fd` while it lives: the host's standard
// output is file descriptor 1 itself.
class StdOutTo {
 public:
  explicit StdOutTo(int fd) : saved_(dup(1)) { dup2(fd, 1); }
  ~StdOutTo() {
    // This also brings descriptor 1 back when the scope closed it, as dup2 needs no open target.
    dup2(saved_, 1);
    close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StdOutTo(const StdOutTo&) = delete;

 private:
  int saved_;
};

TEST(HostStdOutTest, WritesFileDescriptorOneAndGivesDosCodes) {
  HostStdOut host;
  std::string r;
  TempDir dir;
  const int fd = open(dir.Path("out").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const std::string bytes(70000, 'b');
  {
    StdOutTo file(fd);
    r += std::to_string(
        host.Write(bytes.data(), static_cast<int>(bytes.size())));
  }
  EXPECT_EQ(lseek(fd, 0, SEEK_END), static_cast<off_t>(bytes.size()));
  close(fd);
  {
    // This device refuses writes with ENOSPC, told as 101; after close(1) the write meets EBADF,
    // told as 6.
    const int full = open("/dev/full", O_WRONLY);
    StdOutTo device_full(full);
    close(full);
    r += " " + std::to_string(host.Write("lost", 4));
    close(1);
    r += " " + std::to_string(host.Write("x", 1));
  }
  EXPECT_EQ(r, "0 101 6");
}

TEST(StdOutTest, OnATerminalBytesAreDrawnOnTheScreen) {
  FakeConsole fake;
  FakeConsoleHost& host = fake.host;
  StdOutBytes sink;
  StdOutput out{fake.console, sink, true};
  std::string r;
  // The interpreter's colours stay apart from the console's 15: 1;34 gives blue 1 plus bright 8,
  // so 9, and the later 0 gives 7.
  SetForeground(fake.console, 15);
  MoveCursor(fake.console, 1, 10);
  StdOutWrite(out, "\x1b[0;1;34mAB\a\x1b[0mC");
  const Screen& s = fake.screen();
  r += std::string(reinterpret_cast<const char*>(s.chars[9]), 4) + "|";
  r += std::to_string(s.attrs[9][0]) + " " + std::to_string(s.attrs[9][2]);
  r += " console " + std::to_string(s.current_attr);
  r += " bells " + std::to_string(host.bells);
  const int shows = host.shows;
  StdOutFlush(out);
  r += " flush shows " + std::to_string(host.shows - shows);
  r += " sink writes " + std::to_string(sink.writes);
  EXPECT_EQ(r, "ABC |9 7 console 15 bells 1 flush shows 1 sink writes 0");
}

}  // namespace
