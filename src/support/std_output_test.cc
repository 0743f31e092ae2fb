#include "support/std_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "testing/fake_console.h"
#include "testing/std_out_capture.h"

namespace {

std::string ReadFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, n);
  close(fd);
  return text;
}

TEST(StdOutTest, RedirectedBytesGoOutExactlyAsTheyAre) {
  char path[] = "/tmp/std_output_testXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string bytes = "\x1b[0;1;34m\xdb\xdc\x1b[A\r\n";
  bytes += std::string(1, '\0') + "\x07\x1a";
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i * 7);
  FakeConsole fake;
  StdOutput out{fake.console, false};
  std::string report;
  {
    StdOutTo file(fd);
    report += std::to_string(StdOutWrite(out, bytes.substr(0, 3)));
    report += std::to_string(StdOutWrite(out, bytes.substr(3)));
    report += std::to_string(StdOutFlush(out));
    report += fake.screen().touched ? " drawn" : " untouched";
  }
  close(fd);
  EXPECT_EQ(report, "000 untouched");
  EXPECT_EQ(ReadFile(path), bytes);
  unlink(path);
}

TEST(StdOutTest, FailedWritesGiveDosCodes) {
  FakeConsole fake;
  StdOutput out{fake.console, false};
  std::string r;
  {
    const int full = open("/dev/full", O_WRONLY);
    StdOutTo device_full(full);
    close(full);
    r += std::to_string(StdOutWrite(out, "lost")) + " ";
    r += std::to_string(StdOutFlush(out)) + " ";
    // A buffer's worth fails while writing, not only at the flush.
    r += std::to_string(StdOutWrite(out, std::string(5000, 'x'))) + " ";
    close(1);
    StdOutWrite(out, "x");
    r += std::to_string(StdOutFlush(out));
  }
  EXPECT_EQ(r, "0 101 101 6");
}

TEST(StdOutTest, OnATerminalBytesAreDrawnOnTheScreen) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string r;
  {
    StdOutTo terminal(slave);
    FakeConsole fake;
    FakeConsoleHost& host = fake.host;
    StdOutput out{fake.console, true};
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
  }
  // Nothing went to the terminal through fd 1 itself.
  const int flags = fcntl(master, F_GETFL);
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  char got;
  r += read(master, &got, 1) > 0 ? " leaked" : " nothing on fd 1";
  close(master);
  close(slave);
  EXPECT_EQ(r, "ABC |9 7 console 15 bells 1 flush shows 1 nothing on fd 1");
}

}  // namespace
