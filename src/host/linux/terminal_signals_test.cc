// Signals that end, stop, continue or resize the program while it holds the
// terminal in raw mode, in a pseudo-terminal.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/dos_error.h"
#include "host/linux/host_file_system.h"
#include "host/signals.h"
#include "support/console.h"
#include "testing/pty_child.h"
#include "testing/temp_dir.h"

namespace {

// Whether every signal that can be blocked is in `set`.
bool Full(const sigset_t& set) {
  for (int n = 1; n <= SIGRTMAX; ++n) {
    // SIGKILL and SIGSTOP cannot be blocked; the C library keeps two of
    // its own between 31 and SIGRTMIN.
    if (n == SIGKILL || n == SIGSTOP || (n > 31 && n < SIGRTMIN)) continue;
    if (sigismember(&set, n) != 1) return false;
  }
  return true;
}

// With it set (in the child), each switch of the terminal to modes that
// echo, the user's, writes on the terminal whether every signal was
// blocked meanwhile.
bool watch_user_modes = false;

// With it set (in the child), a SIGHUP arrives after every change of a
// signal's action, counted.
bool hang_up_at_every_step = false;
int hang_ups = 0;

}  // namespace

extern "C" int sigaction(int signal_number, const struct sigaction* action,
                         struct sigaction* old) {
  static const auto next = reinterpret_cast<int (*)(
      int, const struct sigaction*, struct sigaction*)>(
      dlsym(RTLD_NEXT, "sigaction"));
  const int result = next(signal_number, action, old);
  if (hang_up_at_every_step && action != nullptr) {
    ++hang_ups;
    raise(SIGHUP);
  }
  return result;
}

extern "C" int tcsetattr(int fd, int action, const termios* modes) {
  static const auto next = reinterpret_cast<int (*)(int, int, const termios*)>(
      dlsym(RTLD_NEXT, "tcsetattr"));
  if (watch_user_modes && (modes->c_lflag & ECHO) != 0) {
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    const std::string_view note =
        Full(blocked) ? "<all blocked>" : "<some open>";
    [[maybe_unused]] const ssize_t n = write(fd, note.data(), note.size());
  }
  return next(fd, action, modes);
}

namespace {

// The child inherits what the test sets here before the fork.
bool wait_for_key = true;
// The break key ignored: by the parent, or by the program as after the
// editor's Esc.
enum class Interrupt { kBreakKey, kIgnoredByParent, kIgnoredByProgram };
Interrupt interrupt = Interrupt::kBreakKey;

// Shows "ready", then waits: for keys, whose codes it writes on row 2 until
// "q", or in a long pause as during the door's beeps.
void ReadyThenWait(Console& console) {
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (interrupt == Interrupt::kIgnoredByParent) signal(SIGINT, SIG_IGN);
  // As the program starts; the rest come with the terminal.
  InstallBreakKey();
  InstallBrokenPipe();
  if (interrupt == Interrupt::kIgnoredByProgram) IgnoreBreakKey(console);
  ClearScreen(console);
  SetCursorVisible(console, false);
  ConsoleWrite(console, "ready");
  if (!wait_for_key) {
    Pause(console, 10000);
    return;
  }
  MoveCursor(console, 1, 2);
  EchoKeyCodes(console);
}

bool Shows(const std::string& output, size_t from, const char* text) {
  return output.find(text, from) != std::string::npos;
}

// Until the first frame, which ends hiding the cursor, is all there.
bool WaitForReady(PtyChild& child) {
  return child.WaitUntil([](const std::string& output) {
    const size_t ready = output.find("ready");
    return ready != std::string::npos && Shows(output, ready, "\x1b[?25l");
  });
}

// The modes a shell's terminal has and the program's raw mode takes away.
void ExpectCooked(const termios& modes) {
  EXPECT_TRUE(modes.c_lflag & ECHO);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ISIG);
  EXPECT_TRUE(modes.c_iflag & ICRNL);
  EXPECT_TRUE(modes.c_iflag & IXON);
}

TEST(TerminalSignalsTest, EveryEndingSignalGivesTheTerminalBackAndKills) {
  std::vector<int> signals = {SIGHUP,  SIGQUIT, SIGTERM,   SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                              SIGPOLL, SIGPWR,  SIGXCPU,   SIGXFSZ};
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) signals.push_back(n);
  for (bool key_wait : {true, false}) {
    for (int sig : signals) {
      SCOPED_TRACE(std::to_string(sig) + " " + strsignal(sig) +
                   (key_wait ? ", waiting for a key" : ", in a pause"));
      wait_for_key = key_wait;
      PtyChild child(80, 25, ReadyThenWait);
      ASSERT_TRUE(WaitForReady(child));
      const size_t mark = child.output().size();
      child.Signal(sig);
      EXPECT_EQ(child.WaitExit(), 128 + sig) << "killed by the signal";
      ExpectCooked(child.Modes());
      const std::string after = child.output().substr(mark);
      EXPECT_TRUE(after.starts_with("\x18")) << "CAN ends a cut sequence";
      EXPECT_NE(after.find("\x1b[?25h"), std::string::npos) << "cursor shown";
      EXPECT_NE(after.find("\x1b[0m"), std::string::npos) << "colours reset";
    }
  }
}

// An ending signal that came between raw mode given up and the user's modes
// set again would find nothing left to undo and leave the terminal raw: the
// switch back is made with every signal blocked, at the end as on a stop.
TEST(TerminalSignalsTest, TheUsersModesGoBackWithEverySignalBlocked) {
  watch_user_modes = true;
  wait_for_key = true;
  PtyChild child(80, 25, ReadyThenWait);
  watch_user_modes = false;
  ASSERT_TRUE(WaitForReady(child));
  // Given back in the handler, and taken again: the child leads an orphaned
  // group, which the stop does not stop.
  const size_t mark = child.output().size();
  child.Signal(SIGTSTP);
  ASSERT_TRUE(child.WaitUntil([mark](const std::string& output) {
    return Shows(output, mark, "ready");
  }));
  child.Type("q");
  EXPECT_EQ(child.WaitExit(), 0);
  const std::string& output = child.output();
  EXPECT_EQ(output.find("<some open>"), std::string::npos);
  size_t switches = 0;
  for (size_t at = output.find("<all blocked>"); at != std::string::npos;
       at = output.find("<all blocked>", at + 1)) {
    ++switches;
  }
  EXPECT_EQ(switches, 2u) << "the stop's switch and the end's, seen";
}

// What the handlers of an ending signal and of a stop stand at: "E" and "S"
// when the program's, "-" when not.
std::string Handlers() {
  std::string out;
  for (int n : {SIGTERM, SIGRTMIN, SIGTSTP, SIGWINCH}) {
    struct sigaction action;
    sigaction(n, nullptr, &action);
    const bool ours =
        action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
    out += ours ? (n == SIGTERM || n == SIGRTMIN ? 'E' : 'S') : '-';
  }
  return out;
}

// A run holds nothing that a signal must undo until it writes a replacement
// file or takes the terminal; only then do the handlers come.
TEST(TerminalSignalsTest, HandlersComeWithWhatTheyMustUndo) {
  TempDir dir;
  const std::string file = dir.Path("natalbox.dat");
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstallBreakKey();
    InstallBrokenPipe();
    std::string seen = Handlers() + " ";
    HostFileSystem fs;
    int handle = -1;
    if (fs.OpenReplace(file, &handle) != dos::kOk) _exit(1);
    seen += Handlers() + " ";
    if (fs.Close(handle) != dos::kOk) _exit(2);
    InstallSignalHandlers();
    seen += Handlers();
    _exit(write(report[1], seen.data(), seen.size()) ==
                  static_cast<ssize_t>(seen.size())
              ? 0
              : 3);
  }
  close(report[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  char got[64];
  const ssize_t n = read(report[0], got, sizeof got);
  close(report[0]);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), "---- EE-- EESS")
      << "at the start, with a replacement file, with the terminal's";

  // The terminal host installs them as it takes the terminal.
  PtyChild child(80, 25, [](Console& console) {
    const std::string before = Handlers();
    ClearScreen(console);
    ShowScreen(console);
    ConsoleWrite(console, before + " " + Handlers());
  });
  EXPECT_EQ(child.WaitExit(), 0);
  TinyTerm term(80, 25);
  term.Play(child.output());
  EXPECT_EQ(term.Row(1).substr(0, 10), "---- EESS ");
}

// Every handler runs with every other signal blocked, so that none finds
// what another handler changes half done.
TEST(TerminalSignalsTest, EveryHandlerRunsWithEverySignalBlocked) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstallBreakKey();
    InstallBrokenPipe();
    InstallSignalHandlers();
    std::vector<int> handled = {SIGINT,  SIGPIPE,   SIGTSTP, SIGCONT, SIGWINCH,
                                SIGHUP,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,
                                SIGXCPU, SIGXFSZ};
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) handled.push_back(n);
    std::string open;
    for (int n : handled) {
      struct sigaction action;
      sigaction(n, nullptr, &action);
      const bool ours =
          action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
      if (!ours || !Full(action.sa_mask)) open += std::to_string(n) + " ";
    }
    _exit(write(report[1], open.data(), open.size()) ==
                  static_cast<ssize_t>(open.size())
              ? 0
              : 1);
  }
  close(report[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  char got[512];
  const ssize_t n = read(report[0], got, sizeof got);
  close(report[0]);
  EXPECT_EQ(std::string(got, n > 0 ? n : 0), "")
      << "signals without a handler, or with a mask not full";
}

TEST(TerminalSignalsTest, InterruptWhileWaitingIsTheBreakKeyAtOnce) {
  wait_for_key = true;
  PtyChild child(80, 25, ReadyThenWait);
  ASSERT_TRUE(child.WaitUntil(
      [](const std::string& output) { return Shows(output, 0, "ready"); }));
  child.Signal(SIGINT);
  EXPECT_EQ(child.WaitExit(), 255);
  ExpectCooked(child.Modes());
}

TEST(TerminalSignalsTest, AnInterruptIgnoredIsNoBreak) {
  wait_for_key = true;
  for (Interrupt ignored :
       {Interrupt::kIgnoredByParent, Interrupt::kIgnoredByProgram}) {
    SCOPED_TRACE(ignored == Interrupt::kIgnoredByParent ? "by the parent"
                                                        : "by the program");
    interrupt = ignored;
    PtyChild child(80, 25, ReadyThenWait);
    ASSERT_TRUE(WaitForReady(child));
    child.Signal(SIGINT);
    child.Type("aq");
    EXPECT_EQ(child.WaitExit(), 0);
    TinyTerm term(80, 25);
    term.Play(child.output());
    EXPECT_EQ(term.Row(2).substr(0, 4), "97  ");
  }
  interrupt = Interrupt::kBreakKey;
}

TEST(TerminalSignalsTest, AKillDuringARewriteLeavesTheOldFileAlone) {
  for (int sig : {SIGHUP, SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    dir.Write("natalbox.dat", "old\r\n");
    const std::string file = dir.Path("natalbox.dat");
    const pid_t pid = fork();
    if (pid == 0) {
      // The file system installs the handlers its replacement needs.
      HostFileSystem fs;
      int handle = -1;
      if (fs.OpenReplace(file, &handle) != dos::kOk) _exit(1);
      if (fs.Write(handle, "new\r\n", 5) != dos::kOk) _exit(1);
      raise(sig);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    // No replacement file is left beside it.
    EXPECT_EQ(dir.List(), "natalbox.dat ");
    EXPECT_EQ(dir.Read("natalbox.dat"), "old\r\n");
  }
}

// A pseudo-terminal's child leads an orphaned process group, which the
// kernel does not stop; the terminal is given back and taken again all the
// same. A real stop is in the tmux tests.
TEST(TerminalSignalsTest, ContinueTakesRawModeAgainAndDrawsTheWholeScreen) {
  wait_for_key = true;
  for (int sig : {SIGCONT, SIGTSTP}) {
    SCOPED_TRACE(strsignal(sig));
    PtyChild child(80, 25, ReadyThenWait);
    ASSERT_TRUE(child.WaitUntil(
        [](const std::string& output) { return Shows(output, 0, "ready"); }));
    const size_t mark = child.output().size();
    child.Signal(sig);
    // Drawn anew without a key: erased, then the text again.
    ASSERT_TRUE(child.WaitUntil([mark](const std::string& output) {
      const size_t erase = output.find("\x1b[2J", mark);
      return erase != std::string::npos && Shows(output, erase, "ready");
    }));
    const termios modes = child.Modes();
    EXPECT_FALSE(modes.c_lflag & ECHO);
    EXPECT_FALSE(modes.c_lflag & ICANON);
    child.Type("aq");
    EXPECT_EQ(child.WaitExit(), 0);
    TinyTerm term(80, 25);
    term.Play(child.output());
    EXPECT_EQ(term.Row(2).substr(0, 4), "97  ") << "no key from the signal";
  }
}

TEST(TerminalSignalsTest, AResizeDrawsForTheNewSizeWhileWaiting) {
  wait_for_key = true;
  PtyChild child(100, 30, ReadyThenWait);
  ASSERT_TRUE(child.WaitUntil(
      [](const std::string& output) { return Shows(output, 0, "ready"); }));
  const size_t mark = child.output().size();
  child.Resize(40, 10);
  ASSERT_TRUE(child.WaitUntil([mark](const std::string& output) {
    const size_t erase = output.find("\x1b[2J", mark);
    return erase != std::string::npos && Shows(output, erase, "ready");
  }));
  TinyTerm small(40, 10);
  small.Play(child.output().substr(mark));
  EXPECT_EQ(small.faults, std::vector<std::string>{}) << "nothing off the edge";
  EXPECT_EQ(small.Row(1).substr(0, 6), "ready ");
  child.Type("bq");
  EXPECT_EQ(child.WaitExit(), 0);
  TinyTerm term(40, 10);
  term.Play(child.output().substr(mark));
  EXPECT_EQ(term.Row(2).substr(0, 4), "98  ") << "no key from the resize";
}

// What the parent set to be ignored stays ignored; the rest ends the program
// as killed by the signal.
TEST(TerminalSignalsTest, SignalsIgnoredByTheParentStayIgnored) {
  for (int sig : {SIGHUP, SIGTERM, SIGTSTP, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(sig));
    for (bool ignored : {true, false}) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // A group of its own, whose parent is outside it: not orphaned, so
        // the stop signal does stop it.
        setpgid(0, 0);
        if (ignored) signal(sig, SIG_IGN);
        InstallSignalHandlers();
        raise(sig);
        _exit(7);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
      if (ignored) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
      } else if (sig == SIGTSTP) {
        EXPECT_TRUE(WIFSTOPPED(status)) << status;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      }
    }
  }
}

// Ignored by the parent (nohup), a hang-up is never handled, not even in
// the moment a handler is installed.
TEST(TerminalSignalsTest, AHangUpIgnoredByTheParentFindsNoHandlerAtAnyStep) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGHUP, SIG_IGN);  // as nohup hands it to the program
    hang_up_at_every_step = true;
    InstallBreakKey();
    InstallBrokenPipe();
    InstallSignalHandlers();
    hang_up_at_every_step = false;
    raise(SIGHUP);
    _exit(hang_ups > 0 ? 7 : 8);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

// The program's own write to a pipe no one reads fails with EPIPE; a SIGPIPE
// someone sends ends the program as killed by it.
TEST(TerminalSignalsTest, BrokenPipeFailsTheWriteASentSigpipeEnds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    InstallBrokenPipe();
    int broken[2];
    if (pipe(broken) != 0) _exit(1);
    close(broken[0]);
    if (write(broken[1], "x", 1) != -1 || errno != EPIPE) _exit(2);
    if (write(ready[1], "r", 1) != 1) _exit(3);
    pause();
    _exit(4);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the write to the broken pipe";
  close(ready[0]);
  kill(pid, SIGPIPE);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

}  // namespace
