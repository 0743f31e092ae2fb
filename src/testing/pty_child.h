#ifndef NATALBOX_TESTING_PTY_CHILD_H_
#define NATALBOX_TESTING_PTY_CHILD_H_

// Program code run in a child process whose controlling terminal is a fresh
// pseudo-terminal.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/console_host.h"
#include "support/console.h"
#include "testing/program_end.h"
#include "testing/tiny_term.h"  // IWYU pragma: export

// Runs `body` on the terminal's console and ends as the program does: the
// screen shown, the terminal restored, the exit status that of the end.
[[noreturn]] inline void RunOnTerminal(void (*body)(Console&)) {
  Console console{TerminalConsoleHost()};
  const int status = RunToEnd([&] { body(console); }).status;
  ShowScreen(console);
  console.host.Restore();
  _exit(status < 0 ? 0 : status);
}

// Writes the code of every key read, and a blank, until "q"; `after_key`
// runs after each.
inline void EchoKeyCodes(Console& console, void (*after_key)() = nullptr) {
  for (;;) {
    const uint8_t key = GetKey(console);
    if (key == 'q') return;
    char text[8];
    const int n = snprintf(text, sizeof text, "%d ", key);
    ConsoleWrite(console, std::string_view(text, n));
    if (after_key != nullptr) after_key();
  }
}

// A child process whose controlling terminal is a fresh pseudo-terminal.
class PtyChild {
 public:
  PtyChild(int columns, int rows, void (*body)(Console&)) {
    winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // The terminal these frames are written for, whatever runs the tests.
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      RunOnTerminal(body);
    }
    if (pid_ < 0) ADD_FAILURE() << "forkpty: " << strerror(errno);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;
  ~PtyChild() {
    if (status_ == -1 && pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads output until `done`(output so far) holds; false after 10 s.
  template <typename Done>
  bool WaitUntil(Done done) {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(output_)) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      Pump(100);
    }
    return true;
  }
  bool WaitForTopRow(const std::string& text) {
    return WaitUntil([&](const std::string& output) {
      TinyTerm term(80, 25);
      term.Play(output);
      return term.Row(1).starts_with(text);
    });
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // The child's exit status; -1 when there is no child.
  int WaitExit() {
    // A pid of -1 would wait for any child.
    if (pid_ < 0) return -1;
    while (Pump(10000)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  termios Modes() const {
    termios modes = {};
    tcgetattr(master_, &modes);
    return modes;
  }
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }
  // Sends `sig` to the child, never to every process as kill(-1, sig) would.
  void Signal(int sig) const {
    if (pid_ > 0) kill(pid_, sig);
  }
  // A new size; the kernel tells the child with SIGWINCH.
  void Resize(int columns, int rows) {
    winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

 private:
  bool Pump(int timeout_ms) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // the child has gone: EIO
    output_.append(buf, n);
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

#endif  // NATALBOX_TESTING_PTY_CHILD_H_
