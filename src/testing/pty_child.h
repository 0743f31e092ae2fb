#ifndef NATALBOX_TESTING_PTY_CHILD_H_
#define NATALBOX_TESTING_PTY_CHILD_H_

// Program code run in a child process whose controlling terminal is a fresh
// pseudo-terminal, and a small model of a terminal that plays back what it
// wrote, so that tests see the screen a user sees.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/console_host.h"
#include "support/console.h"
#include "testing/program_end.h"

// Plays back cursor addressing, erase, SGR, mode switches and UTF-8 glyphs,
// and notes anything that would draw out of place.
struct TinyTerm {
  int columns, rows;
  std::vector<std::vector<uint32_t>> glyphs;
  std::vector<std::vector<std::string>> sgr;  // the SGR a cell was drawn in
  int column = 1, row = 1;
  bool autowrap = true;
  bool pending_wrap = false;
  bool cursor_visible = true;
  int bells = 0;
  int scrolls = 0;
  std::vector<std::string> faults;
  std::string current_sgr = "0";

  TinyTerm(int c, int r)
      : columns(c),
        rows(r),
        glyphs(r, std::vector<uint32_t>(c, ' ')),
        sgr(r, std::vector<std::string>(c, "0")) {}

  std::string Row(int r) const {
    std::string out;
    for (uint32_t g : glyphs[r - 1]) {
      out += g < 0x80 ? static_cast<char>(g) : '?';
    }
    return out;
  }

  void Put(uint32_t glyph) {
    if (pending_wrap) {
      pending_wrap = false;
      column = 1;
      LineFeed();
    }
    if (column == columns && autowrap) {
      // Some terminals wrap, and on the last row scroll, right away.
      faults.push_back("last column written with autowrap on");
    }
    glyphs[row - 1][column - 1] = glyph;
    sgr[row - 1][column - 1] = current_sgr;
    if (column < columns) {
      ++column;
    } else if (autowrap) {
      pending_wrap = true;
    }
  }
  void LineFeed() {
    if (row < rows) {
      ++row;
    } else {
      ++scrolls;
    }
  }

  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const uint8_t b = bytes[i];
      if (b == 27 && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) {
          ++j;
        }
        if (j == bytes.size()) return;
        Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == 7) {
        ++bells;
        ++i;
      } else if (b == '\r') {
        column = 1;
        pending_wrap = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b < 32) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
          code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        Put(code);
        i += length;
      }
    }
  }

  void Control(const std::string& params, char final) {
    std::vector<int> n;
    int value = 0;
    bool any = false;
    for (char c : params) {
      if (c == ';') {
        n.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
      }
    }
    n.push_back(any ? value : 0);
    pending_wrap = false;
    if (final == 'H') {
      row = n[0] == 0 ? 1 : n[0];
      column = n.size() < 2 || n[1] == 0 ? 1 : n[1];
      if (row > rows || column > columns) {
        faults.push_back("cursor to " + params);
      }
      row = std::min(row, rows);
      column = std::min(column, columns);
    } else if (final == 'J' && n[0] == 2) {
      for (auto& r : glyphs) std::fill(r.begin(), r.end(), ' ');
    } else if (final == 'm') {
      current_sgr = params;
    } else if ((final == 'h' || final == 'l') && params == "?7") {
      autowrap = final == 'h';
    } else if ((final == 'h' || final == 'l') && params == "?25") {
      cursor_visible = final == 'h';
    } else {
      faults.push_back("sequence " + params + final);
    }
  }
};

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
  int WaitExit() {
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
  // A new size; the kernel tells the child with SIGWINCH.
  void Resize(int columns, int rows) {
    winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  // Until the child has stopped (true) or 10 s have passed.
  bool WaitStopped() {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WUNTRACED | WNOHANG) == pid_ &&
          WIFSTOPPED(status)) {
        return true;
      }
      Pump(10);
    }
    return false;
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
