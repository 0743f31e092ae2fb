// The terminal host in a pseudo-terminal: what reaches the terminal is
// played back on a small model of one, so that the tests see the screen a
// user sees, whatever the frames looked like.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/console.h"
#include "support/host/console_host.h"
#include "support/program.h"

namespace {

// Plays back cursor addressing, erase, SGR, mode switches and UTF-8 glyphs,
// and notes anything that would draw out of place.
struct TinyTerm {
  int columns, rows;
  std::vector<std::vector<uint32_t>> glyphs;
  std::vector<std::vector<std::string>> sgr;  // the SGR a cell was drawn in
  // Counted from 1 as in the control sequences, while the vectors are indexed from 0.
  int column = 1, row = 1;
  bool autowrap = true;
  // Set after a glyph in the last column: the wrap waits for the next glyph, and a cursor move or
  // carriage return cancels it.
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

  // Takes a row counted from 1. Glyphs outside ASCII come out as '?', one character to a cell, so
  // string positions match columns.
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
    // With autowrap off the cursor stays in the last column, and a further glyph would overwrite
    // that cell.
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
      // Scrolls are counted but not carried out, so the cells are meaningful only while the count
      // is 0.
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
        // Output may be cut in the middle of a sequence. The rest is dropped, and a later replay
        // from the start sees it whole.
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
        // The lead byte tells the length. For E2 96 A0 that is 3, the mask 0x0F leaves 2, and two
        // steps of six bits give 0x25A0.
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

  // Splits the parameters at semicolons, an empty one counting as 0: "25;80" gives 25 and 80. The
  // '?' of private modes is skipped here, so those are told apart by the raw text.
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
    // The last parameter has no semicolon after it. This push also means the list is never empty,
    // so n[0] can be read below.
    n.push_back(any ? value : 0);
    pending_wrap = false;
    if (final == 'H') {
      row = n[0] == 0 ? 1 : n[0];
      column = n.size() < 2 || n[1] == 0 ? 1 : n[1];
      // A move outside the screen is noted, then clamped so that playback can go on within the
      // vectors.
      if (row > rows || column > columns) {
        faults.push_back("cursor to " + params);
      }
      row = std::min(row, rows);
      column = std::min(column, columns);
    } else if (final == 'J' && n[0] == 2) {
      for (auto& r : glyphs) std::fill(r.begin(), r.end(), ' ');
    } else if (final == 'm') {
      // Keeping just the latest string is enough because the host begins every colour change with
      // a 0, which resets what came before.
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

// A child process whose controlling terminal is a fresh pseudo-terminal.
class PtyChild {
 public:
  // `body` is a plain function pointer, so the lambdas passed in cannot capture anything.
  PtyChild(int columns, int rows, void (*body)()) {
    winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // The terminal these frames are written for, whatever runs the tests.
      setenv("TERM", "xterm", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      body();
      // A body that returns must not go on into the test runner's code in the child.
      _exit(0);
    }
  }
  ~PtyChild() {
    // A child not yet waited for, as after a failed assertion, is killed and reaped here.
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
      // The short wait lets the deadline be checked again even when no output comes.
      Pump(100);
    }
    return true;
  }
  // Replays all output so far on a fresh 80 by 25 screen. Frames carry only changed cells, so the
  // text need not appear in one piece in the raw output.
  bool WaitForTopRow(const std::string& text) {
    return WaitUntil([&](const std::string& output) {
      TinyTerm term(80, 25);
      term.Play(output);
      return term.Row(1).starts_with(text);
    });
  }
  // Bytes written to the master side arrive as typed keys, and pass through the terminal's modes:
  // 0x03 becomes an interrupt while ISIG is set.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Drains the output before waiting, since a child blocked on a full terminal buffer would not
  // exit. Death by a signal gives 128 plus its number.
  int WaitExit() {
    while (Pump(10000)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  // The modes can be read from the master side, even after the child has exited.
  termios Modes() const {
    termios modes = {};
    tcgetattr(master_, &modes);
    return modes;
  }
  const std::string& output() const { return output_; }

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
  // Stays -1 until WaitExit has reaped the child; the destructor relies on it.
  int status_ = -1;
  std::string output_;
};

TEST(TerminalTest, NothingIsWrittenBeforeTheProgramDraws) {
  PtyChild child(80, 25, [] {
    // Show sends nothing for a screen that has not been touched, and does not even open the
    // terminal.
    Host().Show(TheScreen());
    MoveCursor(10, 10);
    EndProgram(0);
  });
  EXPECT_EQ(child.WaitExit(), 0);
  EXPECT_EQ(child.output(), "");
}

TEST(TerminalTest, FramesDrawTheScreenAndLaterOnlyTheChanges) {
  PtyChild child(100, 30, [] {
    ClearScreen();
    SetBackground(1);
    SetForeground(12);
    MoveCursor(3, 13);
    ConsoleWrite(static_cast<char>(254));
    // The 16 asks for blinking: the cell is expected as bright white with a trailing ";5".
    SetForeground(16 + 15);
    ConsoleWrite(static_cast<char>(27));
    SetBackground(0);
    SetForeground(7);
    // The bottom right cell of the PC screen. The terminal here is larger, so this checks its
    // place, not the edge.
    PutCell(80, 25, 'Z');
    MoveCursor(5, 20);
    GetKey();
    // Changes one cell while the cursor stays at column 5, row 20, so the second frame should be
    // tiny.
    PutCell(1, 1, 'q');
    GetKey();
    EndProgram(0);
  });
  // A whole frame ends by setting the cursor's visibility.
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("\x1b[?25h") != std::string::npos;
  }));
  // The visibility sequence is the last thing in a frame, so what follows this offset belongs to
  // later frames.
  const size_t first = child.output().size();
  child.Type("a");
  ASSERT_TRUE(child.WaitUntil([first](const std::string& output) {
    return output.find('q', first) != std::string::npos;
  }));
  const std::string second = child.output().substr(first);
  child.Type("b");
  EXPECT_EQ(child.WaitExit(), 0);

  TinyTerm term(100, 30);
  term.Play(child.output());
  EXPECT_EQ(term.faults, std::vector<std::string>{});
  EXPECT_EQ(term.scrolls, 0) << "the last cell must not scroll";
  // Column 3, row 13 is index [12][2]. Byte 254 is drawn as a small square, and byte 27 in the
  // next cell as a left arrow instead of an escape.
  EXPECT_EQ(term.glyphs[12][2], 0x25A0u);
  EXPECT_EQ(term.sgr[12][2], "0;91;44");
  EXPECT_EQ(term.glyphs[12][3], 0x2190u);
  EXPECT_EQ(term.sgr[12][3], "0;97;44;5");
  EXPECT_EQ(term.glyphs[24][79], static_cast<uint32_t>('Z'));
  EXPECT_EQ(term.sgr[24][79], "0;37;40");
  EXPECT_EQ(term.glyphs[0][0], static_cast<uint32_t>('q'));
  EXPECT_EQ(term.column, 5);
  EXPECT_EQ(term.row, 20);
  EXPECT_TRUE(term.autowrap);
  EXPECT_TRUE(term.cursor_visible);
  // The frame comes to 38 bytes: 5 to turn autowrap off, 6 to move, 10 for the colour, 1 for the
  // glyph, 9 to reset and 7 to put the cursor back.
  EXPECT_LT(second.size(), 40u) << "one changed cell, not a whole frame";
  EXPECT_NE(second.find('q'), std::string::npos);

  const termios modes = child.Modes();
  EXPECT_TRUE(modes.c_lflag & ECHO) << "the terminal's modes are restored";
  EXPECT_TRUE(modes.c_lflag & ICANON);
}

TEST(TerminalTest, ASmallTerminalShowsTheTopLeftPart) {
  PtyChild child(40, 10, [] {
    ClearScreen();
    for (int row = 1; row <= kScreenRows; ++row) {
      MoveCursor(1, row);
      // Each row has its own letter, 'b' in row 1 up to 'k' in row 10, so a wrapped or shifted row
      // would show.
      for (int c = 0; c < kScreenColumns; ++c) PutCell(c + 1, row, 'a' + row);
    }
    MoveCursor(70, 20);
    EndProgram(0);
  });
  EXPECT_EQ(child.WaitExit(), 0);
  TinyTerm term(40, 10);
  term.Play(child.output());
  EXPECT_EQ(term.faults, std::vector<std::string>{});
  EXPECT_EQ(term.scrolls, 0);
  EXPECT_EQ(term.Row(1), std::string(40, 'b'));
  EXPECT_EQ(term.Row(10), std::string(40, 'k'));
  EXPECT_EQ(term.column, 40) << "the cursor is clamped to what is shown";
  EXPECT_EQ(term.row, 10);
}

TEST(TerminalTest, KeysAreDecodedAndCtrlCIsAKeyWhileWaiting) {
  PtyChild child(80, 25, [] {
    ClearScreen();
    SetCursorVisible(false);
    for (;;) {
      // An extended key takes two calls, a 0 and then a scan code, so the up arrow prints "0 72 ".
      const uint8_t key = GetKey();
      if (key == 'q') break;
      char text[8];
      const int n = snprintf(text, sizeof text, "%d ", key);
      ConsoleWrite(std::string_view(text, n));
    }
    EndProgram(0);
  });
  // One key at a time, each after the answer to the one before: a Ctrl-C
  // that comes while the program is busy between two waits is the break key.
  const struct {
    const char* key;
    const char* screen;
  } keys[] = {{"\x1b[A", "0 72 "},           {"\x03", "0 72 3 "},
              {"\x1bOP", "0 72 3 0 59 "},    {"\r", "0 72 3 0 59 13 "},
              {"\x7f", "0 72 3 0 59 13 8 "}, {"\x1b", "0 72 3 0 59 13 8 27 "}};
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    // The program hides its cursor, so its first whole frame ends with this sequence.
    return output.find("\x1b[?25l") != std::string::npos;
  })) << "the first frame";
  for (const auto& k : keys) {
    child.Type(k.key);
    ASSERT_TRUE(child.WaitForTopRow(k.screen)) << k.screen;
  }
  child.Type("q");
  EXPECT_EQ(child.WaitExit(), 0);
  TinyTerm term(80, 25);
  term.Play(child.output());
  EXPECT_EQ(term.Row(1).substr(0, 25), "0 72 3 0 59 13 8 27      ");
  EXPECT_EQ(term.scrolls, 0);
  EXPECT_TRUE(term.cursor_visible) << "visible again at the end";
}

TEST(TerminalTest, InterruptOutsideAWaitIsTheBreakKey) {
  PtyChild child(80, 25, [] {
    InstallBreakKey();
    ClearScreen();
    ConsoleWrite("ready");
    // No key is awaited during the pause, so the terminal turns Ctrl-C into a signal.
    Pause(1500);
    ConsoleWrite("late");
    EndProgram(0);
  });
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("ready") != std::string::npos;
  }));
  child.Type("\x03");
  // The break ends the program with status 255, and "late" does not reach the screen.
  EXPECT_EQ(child.WaitExit(), 255);
  TinyTerm term(80, 25);
  term.Play(child.output());
  EXPECT_EQ(term.Row(1).substr(0, 9), "ready^C  ");
  EXPECT_EQ(term.row, 2);
  EXPECT_EQ(term.column, 1);
  EXPECT_TRUE(child.Modes().c_lflag & ECHO);
}

TEST(TerminalTest, WithoutATerminalKeysComeFromStandardInput) {
  int keys[2], report[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so opening /dev/tty fails and the host keeps
    // reading descriptor 0.
    setsid();  // no controlling terminal
    dup2(keys[0], 0);
    // A write end left open in the child would keep the pipe from ever reporting its end.
    close(keys[1]);
    // Standard input is set up first because descriptor 3 may be the pipe's own read end, which
    // this replaces.
    dup2(report[1], 3);
    ClearScreen();
    ConsoleWrite("unseen");
    // The loop has no exit of its own: the program is to end inside GetKey once the input runs
    // out.
    for (;;) {
      const char key = static_cast<char>(GetKey());
      if (write(3, &key, 1) != 1) _exit(1);
    }
  }
  close(keys[0]);
  close(report[1]);
  ASSERT_EQ(write(keys[1], "a\x1b[B", 4), 4);
  close(keys[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255) << "the end of input is the break key";
  char got[8];
  const ssize_t n = read(report[0], got, sizeof got);
  close(report[0]);
  // The down arrow arrives as 0 and 80, which is 'P'. The length is given because the text holds a
  // zero byte.
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), std::string("a\0P", 3));
}

}  // namespace
