#include "support/std_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/console.h"
#include "support/host/console_host.h"

namespace {

// Where fd 1 leads is decided once per process, so each case runs in a
// child of its own; the child's report comes back through a pipe.
template <typename Body>
std::string InChild(Body body) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    const std::string text = body();
    if (write(report[1], text.data(), text.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(report[0], buf, sizeof buf)) > 0) text.append(buf, n);
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return text;
}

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
  const std::string report = InChild([&] {
    dup2(fd, 1);
    std::string r;
    r += std::to_string(StdOutWrite(bytes.substr(0, 3)));
    r += std::to_string(StdOutWrite(bytes.substr(3)));
    r += std::to_string(StdOutFlush());
    r += TheScreen().touched ? " drawn" : " untouched";
    return r;
  });
  close(fd);
  EXPECT_EQ(report, "000 untouched");
  EXPECT_EQ(ReadFile(path), bytes);
  unlink(path);
}

TEST(StdOutTest, FailedWritesGiveDosCodes) {
  const std::string report = InChild([] {
    std::string r;
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    r += std::to_string(StdOutWrite("lost")) + " ";
    r += std::to_string(StdOutFlush()) + " ";
    // A buffer's worth fails while writing, not only at the flush.
    r += std::to_string(StdOutWrite(std::string(5000, 'x'))) + " ";
    close(1);
    StdOutWrite("x");
    r += std::to_string(StdOutFlush());
    return r;
  });
  EXPECT_EQ(report, "0 101 101 6");
}

// Records what the writer asks of the display.
struct CountingHost : ConsoleHost {
  int shows = 0;
  int bells = 0;
  void Show(const Screen&) override { ++shows; }
  int ReadByte(int) override { return kEndOfInput; }
  void DiscardTypeAhead() override {}
  void Bell() override { ++bells; }
  void Sleep(int) override {}
  void Restore() override {}
};

TEST(StdOutTest, OnATerminalBytesAreDrawnOnTheScreen) {
  const std::string report = InChild([]() -> std::string {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "";
    dup2(slave, 1);
    CountingHost host;
    SetConsoleHost(&host);
    SetForeground(15);
    MoveCursor(1, 10);
    StdOutWrite("\x1b[0;1;34mAB\a\x1b[0mC");
    const Screen& s = TheScreen();
    std::string r;
    r += std::string(reinterpret_cast<const char*>(s.chars[9]), 4) + "|";
    r += std::to_string(s.attrs[9][0]) + " " + std::to_string(s.attrs[9][2]);
    r += " console " + std::to_string(s.current_attr);
    r += " bells " + std::to_string(host.bells);
    const int shows = host.shows;
    StdOutFlush();
    r += " flush shows " + std::to_string(host.shows - shows);
    // Nothing went to the terminal through fd 1 itself.
    const int flags = fcntl(master, F_GETFL);
    fcntl(master, F_SETFL, flags | O_NONBLOCK);
    char got;
    r += read(master, &got, 1) > 0 ? " leaked" : " nothing on fd 1";
    return r;
  });
  EXPECT_EQ(report,
            "ABC |9 7 console 15 bells 1 flush shows 1 nothing on fd 1");
}

}  // namespace
