// The terminal host in a pseudo-terminal: what reaches the terminal is
// played back on a small model of one, so that the tests see the screen a
// user sees, whatever the frames looked like.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/signals.h"
#include "support/console.h"
#include "testing/pty_child.h"

namespace {

TEST(TerminalTest, NothingIsWrittenBeforeTheProgramDraws) {
  PtyChild child(80, 25, [](Console& console) {
    ShowScreen(console);
    MoveCursor(console, 10, 10);
  });
  EXPECT_EQ(child.WaitExit(), 0);
  EXPECT_EQ(child.output(), "");
}

TEST(TerminalTest, FramesDrawTheScreenAndLaterOnlyTheChanges) {
  PtyChild child(100, 30, [](Console& console) {
    ClearScreen(console);
    SetBackground(console, 1);
    SetForeground(console, 12);
    MoveCursor(console, 3, 13);
    ConsoleWrite(console, static_cast<char>(254));
    SetForeground(console, 16 + 15);
    ConsoleWrite(console, static_cast<char>(27));
    SetBackground(console, 0);
    SetForeground(console, 7);
    PutCell(console, 80, 25, 'Z');
    MoveCursor(console, 5, 20);
    GetKey(console);
    PutCell(console, 1, 1, 'q');
    GetKey(console);
  });
  // A whole frame ends by setting the cursor's visibility.
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("\x1b[?25h") != std::string::npos;
  }));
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
  EXPECT_LT(second.size(), 40u) << "one changed cell, not a whole frame";
  EXPECT_NE(second.find('q'), std::string::npos);

  const termios modes = child.Modes();
  EXPECT_TRUE(modes.c_lflag & ECHO) << "the terminal's modes are restored";
  EXPECT_TRUE(modes.c_lflag & ICANON);
}

void DrawCorners(Console& console) {
  ClearScreen(console);
  PutCell(console, 1, 1, 'A');
  PutCell(console, 80, 25, 'Z');
  MoveCursor(console, 80, 25);
}

TEST(TerminalTest, ATerminalWithoutWidthOrHeightIsDrawnAsEightyByTwentyFive) {
  for (const auto& [columns, rows] : {std::pair{100, 0}, {0, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + " by " + std::to_string(rows));
    PtyChild child(columns, rows, DrawCorners);
    EXPECT_EQ(child.WaitExit(), 0);
    TinyTerm term(80, 25);
    term.Play(child.output());
    EXPECT_EQ(term.faults, std::vector<std::string>{});
    EXPECT_EQ(term.glyphs[0][0], static_cast<uint32_t>('A'));
    EXPECT_EQ(term.glyphs[24][79], static_cast<uint32_t>('Z'));
    EXPECT_EQ(term.column, 80);
    EXPECT_EQ(term.row, 25);
  }
}

// dosemu2's terminal for a program it starts: 0 by 0, TERM=xterm, copied to
// a DOS console that renders no escape sequence.
TEST(TerminalTest, ATerminalOfNoSizeShowsNoScreen) {
  PtyChild child(0, 0, DrawCorners);
  EXPECT_EQ(child.WaitExit(), 0);
  EXPECT_EQ(child.output(), "");
}

TEST(TerminalTest, ASmallTerminalShowsTheTopLeftPart) {
  PtyChild child(40, 10, [](Console& console) {
    ClearScreen(console);
    for (int row = 1; row <= kScreenRows; ++row) {
      MoveCursor(console, 1, row);
      for (int c = 0; c < kScreenColumns; ++c)
        PutCell(console, c + 1, row, 'a' + row);
    }
    MoveCursor(console, 70, 20);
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
  PtyChild child(80, 25, [](Console& console) {
    ClearScreen(console);
    SetCursorVisible(console, false);
    EchoKeyCodes(console);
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
  PtyChild child(80, 25, [](Console& console) {
    InstallBreakKey();
    ClearScreen(console);
    ConsoleWrite(console, "ready");
    Pause(console, 1500);
    ConsoleWrite(console, "late");
  });
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("ready") != std::string::npos;
  }));
  child.Type("\x03");
  EXPECT_EQ(child.WaitExit(), 255);
  TinyTerm term(80, 25);
  term.Play(child.output());
  EXPECT_EQ(term.Row(1).substr(0, 9), "ready^C  ");
  EXPECT_EQ(term.row, 2);
  EXPECT_EQ(term.column, 1);
  EXPECT_TRUE(child.Modes().c_lflag & ECHO);
}

// A pause lasts its length: no shorter though signals the program handles
// cut into it, no longer though errno said EINTR before it began.
TEST(TerminalTest, APauseLastsItsLength) {
  PtyChild child(80, 25, [](Console& console) {
    ClearScreen(console);
    ConsoleWrite(console, "ready");
    ShowScreen(console);
    using std::chrono::milliseconds;
    auto start = std::chrono::steady_clock::now();
    console.host.Sleep(500);
    auto paused = std::chrono::steady_clock::now() - start;
    ConsoleWrite(console, paused >= milliseconds(500) ? " whole" : " short");
    errno = EINTR;
    start = std::chrono::steady_clock::now();
    console.host.Sleep(500);
    paused = std::chrono::steady_clock::now() - start;
    ConsoleWrite(console, paused < milliseconds(950) ? " ended" : " long");
  });
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("ready") != std::string::npos;
  }));
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(child.pid(), SIGWINCH);
  }
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    TinyTerm term(80, 25);
    term.Play(output);
    return term.Row(1).find("ended") != std::string::npos ||
           term.Row(1).find("long") != std::string::npos;
  })) << "the second pause never ended";
  EXPECT_EQ(child.WaitExit(), 0);
  TinyTerm term(80, 25);
  term.Play(child.output());
  EXPECT_EQ(term.Row(1).substr(0, 18), "ready whole ended ");
}

// A break that comes just before the wait for a key, as while the frame
// before it goes out, ends the wait at once rather than at the next key.
TEST(TerminalTest, ABreakJustBeforeTheWaitEndsIt) {
  PtyChild child(80, 25, [](Console& console) {
    InstallBreakKey();
    ClearScreen(console);
    ConsoleWrite(console, "ready");
    ShowScreen(console);
    raise(SIGINT);
    console.host.ReadKey();
    ConsoleWrite(console, "late");  // where the break takes effect
  });
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("^C") != std::string::npos;
  })) << "no key typed";
  EXPECT_EQ(child.WaitExit(), 255);
}

// What the user typed ahead is gone when the break ends the program, so
// that the shell does not read it as a command.
TEST(TerminalTest, TheBreakDiscardsTheKeysTypedAhead) {
  PtyChild child(80, 25, [](Console& console) {
    InstallBreakKey();
    ClearScreen(console);
    ConsoleWrite(console, "ready");
    Pause(console, 1500);
    ConsoleWrite(console, "late");
  });
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("ready") != std::string::npos;
  }));
  // The terminal as the shell holds it, open beyond the program's end.
  const int shell_end =
      open(("/proc/" + std::to_string(child.pid()) + "/fd/0").c_str(),
           O_RDWR | O_NOCTTY);
  ASSERT_GE(shell_end, 0);
  child.Type("rm -rf .\r");
  // The pseudo-terminal hands the bytes on a moment later.
  int typed = 0;
  for (int i = 0; i < 100 && typed < 9; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ioctl(shell_end, FIONREAD, &typed), 0);
  }
  ASSERT_EQ(typed, 9) << "typed ahead, not read yet";
  child.Signal(SIGINT);
  // The type-ahead goes before "^C" is drawn.
  ASSERT_TRUE(child.WaitUntil([](const std::string& output) {
    return output.find("^C") != std::string::npos;
  }));
  int left = -1;
  ASSERT_EQ(ioctl(shell_end, FIONREAD, &left), 0);
  EXPECT_EQ(left, 0);
  close(shell_end);
  EXPECT_EQ(child.WaitExit(), 255);
}

// Whole screens, each cell in a colour of its own, until the break key: more
// than the terminal takes while no one reads it.
void FramesUntilTheBreak(Console& console) {
  setenv("LC_ALL", "C", 1);  // a byte a glyph
  InstallBreakKey();
  for (int frame = 0;; ++frame) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        SetForeground(console, 1 + (frame + column) % 15);
        PutCell(console, column, row, static_cast<uint8_t>('a' + frame % 26));
      }
    }
    MoveCursor(console, 1, 1);
    ConsoleWrite(console, "");
    ShowScreen(console);
  }
}

// Until `pid` waits in a write, false after 10 s. Where the system call is
// not to be read (no right to trace the child), a child that sleeps: it
// does nothing else that waits.
bool WaitBlockedInWrite(pid_t pid) {
  const std::string write_call = std::to_string(SYS_write) + " ";
  const std::string proc = "/proc/" + std::to_string(pid);
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(proc + "/syscall");
    std::string call;
    if (std::getline(in, call)) {
      if (call.starts_with(write_call)) return true;
    } else {
      std::ifstream stat(proc + "/stat");
      std::string pid_field, name, state;
      stat >> pid_field >> name >> state;
      if (state == "S") return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(TerminalTest, AFrameTheBreakCutShortIsFollowedByAWholeOne) {
  PtyChild child(80, 25, FramesUntilTheBreak);
  ASSERT_TRUE(WaitBlockedInWrite(child.pid()));
  child.Signal(SIGINT);
  EXPECT_EQ(child.WaitExit(), 255);
  const std::string& output = child.output();
  constexpr std::string_view kErase = "\x1b[H\x1b[2J";
  size_t erases = 0;
  for (size_t at = output.find(kErase); at != std::string::npos;
       at = output.find(kErase, at + 1)) {
    ++erases;
  }
  EXPECT_EQ(erases, 2u) << "the first frame, and the one after the cut";
  // The last frame alone draws the whole screen, "^C" written on it.
  TinyTerm term(80, 25);
  term.Play(output.substr(output.rfind(kErase)));
  const char letter = term.Row(2)[0];
  EXPECT_EQ(term.Row(1), "^C" + std::string(78, letter));
  for (int row = 2; row <= kScreenRows; ++row) {
    EXPECT_EQ(term.Row(row), std::string(80, letter)) << row;
  }
}

// A screen of one glyph in many colours, drawn once on a terminal that
// already takes no more, then a write: the break cuts the frame short, and
// all that changes after it is the "^C".
void OneFrameOnAFullTerminal(Console& console) {
  setenv("LC_ALL", "C", 1);
  InstallBreakKey();
  const int tty = open("/dev/tty", O_WRONLY | O_NONBLOCK | O_NOCTTY);
  if (tty < 0) _exit(1);
  const std::string fill(256, '.');
  while (write(tty, fill.data(), fill.size()) > 0) {
  }
  while (write(tty, ".", 1) > 0) {
  }
  close(tty);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      SetForeground(console, 1 + (row + column) % 15);
      PutCell(console, column, row, 'q');
    }
  }
  MoveCursor(console, 1, 1);
  ShowScreen(console);
  ConsoleWrite(console, "late");
}

// Whatever part of the cut frame reached the terminal, the screen after the
// break is whole.
TEST(TerminalTest, AfterAFrameTheBreakCutTheWholeScreenIsDrawn) {
  // Read or not before the break: the frame cut before any byte went out,
  // or after some.
  for (bool read_some : {false, true}) {
    SCOPED_TRACE(read_some ? "some of the frame out" : "none of it out");
    PtyChild child(80, 25, OneFrameOnAFullTerminal);
    ASSERT_TRUE(WaitBlockedInWrite(child.pid()));
    if (read_some) {
      ASSERT_TRUE(child.WaitUntil(
          [](const std::string& output) { return !output.empty(); }));
      ASSERT_TRUE(WaitBlockedInWrite(child.pid()));
    }
    child.Signal(SIGINT);
    EXPECT_EQ(child.WaitExit(), 255);
    TinyTerm term(80, 25);
    term.Play(child.output());
    EXPECT_EQ(term.Row(1), "^C" + std::string(78, 'q'));
    for (int row = 2; row <= kScreenRows; ++row) {
      EXPECT_EQ(term.Row(row), std::string(80, 'q')) << row;
    }
  }
}

TEST(TerminalTest, WithoutATerminalKeysComeFromStandardInput) {
  int keys[2], report[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(keys[0], 0);
    close(keys[1]);
    dup2(report[1], 3);
    RunOnTerminal([](Console& console) {
      ClearScreen(console);
      ConsoleWrite(console, "unseen");
      for (;;) {
        const char key = static_cast<char>(GetKey(console));
        if (write(3, &key, 1) != 1) _exit(1);
      }
    });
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
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), std::string("a\0P", 3));
}

}  // namespace
