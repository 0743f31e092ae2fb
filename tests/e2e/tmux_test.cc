// The program in tmux, a second real terminal: ending signals, a stop and
// "fg" from an interactive shell, a continue in the background, a resize
// while waiting, the redraw key over text another program wrote, Ctrl-C as
// the first key, TERM=screen.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

// A process's state letter (R, S, T...) and its parent, from /proc; a state
// of 0 when the process is gone.
struct ProcessState {
  char state = 0;
  pid_t parent = 0;
};
ProcessState StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  ProcessState found;
  // The name in parentheses may hold blanks and parentheses itself.
  const size_t paren = line.rfind(')');
  if (paren == std::string::npos || sscanf(line.c_str() + paren + 1, " %c %d",
                                           &found.state, &found.parent) != 2)
    return {};
  return found;
}

// Until `pid` sleeps, blocked in a wait of its own rather than stopped or
// still running; false after ten seconds.
bool WaitAsleep(pid_t pid) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (StateOf(pid).state != 'S') {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A tmux server of its own with one pane of 80 by 25 running `command`
// with a clean environment. Its socket and the shell's home lie in a scratch
// directory of their own, apart from the files a test lists.
class Tmux {
 public:
  Tmux(const std::string& command, const std::string& term = "screen") {
    Run("-f /dev/null new-session -d -x 80 -y 25 " +
        Quote("env -i TERM=" + term + " LANG=C.UTF-8 HOME=" + home_.path() +
              " PATH=/usr/bin:/bin " + command));
  }
  ~Tmux() { Run("kill-server 2>/dev/null"); }

  std::string Run(const std::string& args) const {
    return Output("tmux -S " + Quote(home_.Path("socket")) + " " + args);
  }
  std::string Screen() const { return Run("capture-pane -p"); }
  std::string Format(const std::string& format) const {
    std::string out = Run("display -p " + Quote(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void Keys(const std::string& literal) const {
    Run("send-keys -l " + Quote(literal));
  }
  // Until the pane shows `text`; false after five seconds.
  bool WaitFor(const std::string& text, bool shown = true) const {
    for (int i = 0; i < 100; ++i) {
      if ((Screen().find(text) != std::string::npos) == shown) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "waiting for " << text << (shown ? "" : " to go") << "\n"
                  << Screen();
    return false;
  }
  // The program: the one child of the pane's shell, or 0 when there is
  // none; never a pid that is not that shell's own child.
  pid_t ProgramPid() const {
    const std::string shell = Format("#{pane_pid}");
    if (shell.empty() ||
        shell.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    if (!(children >> pid) || pid <= 0) return 0;
    // The child may have ended and its pid been reused since the listing.
    const ProcessState state = StateOf(pid);
    if (std::to_string(state.parent) != shell) return 0;
    return pid;
  }
  // Sends `sig` to the program; a failure, and no signal, when the pane has
  // no program of its own.
  pid_t Signal(int sig) const {
    const pid_t pid = ProgramPid();
    if (pid <= 0) {
      ADD_FAILURE() << "no program in the pane to signal\n" << Screen();
      return 0;
    }
    kill(pid, sig);
    return pid;
  }

 private:
  TempDir home_;
};

std::string Modes(const std::string& stty) {
  std::string found;
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon"}) {
    const bool off =
        stty.find(std::string(" -") + mode + " ") != std::string::npos;
    found += (off ? "-" : "") + std::string(mode) + " ";
  }
  return found;
}

constexpr char kCooked[] = "icanon echo isig icrnl ixon ";

// The file status flags of each terminal `pid` has open, as "fd:flags ".
std::string TerminalFlags(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
    std::error_code error;
    const std::string target =
        std::filesystem::read_symlink(entry.path(), error).string();
    if (!target.starts_with("/dev/")) continue;
    const std::string fd = entry.path().filename().string();
    std::ifstream info(proc + "/fdinfo/" + fd);
    std::string line;
    while (std::getline(info, line)) {
      if (line.starts_with("flags:")) found += fd + ":" + line.substr(6) + " ";
    }
  }
  return found;
}

bool WaitForFile(const TempDir& dir, const std::string& name) {
  for (int i = 0; i < 100 && !dir.Has(name); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return dir.Has(name);
}

#define SKIP_WITHOUT_TMUX()              \
  if (Output("command -v tmux").empty()) \
  GTEST_SKIP() << "tmux is not installed (scripts/test.sh installs it)"

// The program in `dir`, then its status and the terminal's modes, kept in
// files; the pane stays so that the cursor can be asked for.
std::string RunThenReport(const TempDir& dir, const std::string& args) {
  return "sh -c " +
         Quote("cd " + dir.path() + " && " NATALBOX_BINARY " " + args +
               "; echo $? > status; stty -a > modes; " + "exec sleep 60");
}

TEST(TmuxTest, EndingSignalsGiveTheTerminalBackInTheEditor) {
  SKIP_WITHOUT_TMUX();
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    Tmux tmux(RunThenReport(dir, "/C"));
    ASSERT_TRUE(tmux.WaitFor("Natalbox v2.50 (Spitfire)"));
    // Field A open: the cursor visible in the field.
    tmux.Keys("a");
    ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!"));
    tmux.Keys("X");
    ASSERT_TRUE(tmux.WaitFor("X"));
    tmux.Signal(sig);
    ASSERT_TRUE(WaitForFile(dir, "modes"));
    EXPECT_EQ(dir.Read("status"), std::to_string(128 + sig) + "\n");
    EXPECT_EQ(Modes(dir.Read("modes")), kCooked);
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1") << "the cursor shown";
    // Nothing saved, no replacement file left.
    EXPECT_EQ(dir.Read("natalbox.CFG"),
              "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n");
    std::vector<std::string> names;
    for (const auto& [name, entry] : e2e::Snapshot(dir)) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"modes", "natalbox.CFG", "status"}));
  }
}

TEST(TmuxTest, EndingSignalsGiveTheTerminalBackDuringTheDoorsBeeps) {
  SKIP_WITHOUT_TMUX();
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    // No argument: two beeps, half a second in raw mode.
    Tmux tmux(RunThenReport(dir, ""));
    const std::string tty = tmux.Format("#{pane_tty}");
    bool raw = false;
    for (int i = 0; i < 200 && !raw; ++i) {
      raw = Modes(Output("stty -a -F " + tty)).starts_with("-icanon");
    }
    ASSERT_TRUE(raw) << "the beeps put the terminal in raw mode";
    tmux.Signal(sig);
    ASSERT_TRUE(WaitForFile(dir, "modes"));
    EXPECT_EQ(dir.Read("status"), std::to_string(128 + sig) + "\n");
    EXPECT_EQ(Modes(dir.Read("modes")), kCooked);
  }
}

TEST(TmuxTest, AStopGivesTheShellItsTerminalAndFgDrawsTheScreenAgain) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  Tmux tmux("bash --norc --noprofile -i");
  tmux.Keys("cd " + dir.path() + " && PS1='$ ' && clear\r");
  tmux.Keys(NATALBOX_BINARY " /C\r");
  ASSERT_TRUE(tmux.WaitFor("Natalbox v2.50 (Spitfire)"));
  // In and out of field A: the menu with the cursor hidden.
  tmux.Keys("a");
  ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!"));
  tmux.Keys("\r");
  ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!", false));
  ASSERT_EQ(tmux.Format("#{cursor_flag}"), "0");
  const pid_t program = tmux.ProgramPid();
  ASSERT_GT(program, 0) << tmux.Screen();
  const std::string flags = TerminalFlags(program);
  tmux.Signal(SIGTSTP);
  ASSERT_TRUE(tmux.WaitFor("Stopped"));
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1") << "the shell's cursor shown";
  tmux.Keys("stty -a > modes; clear\r");
  ASSERT_TRUE(tmux.WaitFor("Natalbox v2.50 (Spitfire)", false));
  EXPECT_EQ(Modes(dir.Read("modes")), kCooked);
  tmux.Keys("fg\r");
  // Drawn anew without a key, and keys act at once, unechoed.
  ASSERT_TRUE(tmux.WaitFor("[A] Spitfire Work Path"));
  EXPECT_EQ(TerminalFlags(program), flags) << "not left non-blocking";
  tmux.Keys("b");
  ASSERT_TRUE(tmux.WaitFor("Spitfire display Directory"));
  EXPECT_EQ(tmux.Screen().find("fg"), std::string::npos) << tmux.Screen();
  tmux.Keys("\x1b");
  ASSERT_TRUE(tmux.WaitFor("Spitfire display Directory", false));
  tmux.Keys("\x1b");
  ASSERT_TRUE(tmux.WaitFor("Thank you for using Natalbox!"));
  tmux.Keys("echo status=$?; stty -a > modes\r");
  ASSERT_TRUE(tmux.WaitFor("status=0"));
  EXPECT_EQ(Modes(dir.Read("modes")), kCooked);
}

// Continued in the background, by the shell's bg or by a signal, the editor
// leaves the terminal to the shell until fg brings it to the foreground.
TEST(TmuxTest, ContinuedInTheBackgroundTheEditorWaitsForTheForeground) {
  SKIP_WITHOUT_TMUX();
  for (const char* resume : {"bg", "kill -CONT %1"}) {
    SCOPED_TRACE(resume);
    TempDir dir;
    Tmux tmux("bash --norc --noprofile -i");
    tmux.Keys("cd " + dir.path() + " && PS1='$ ' && stty -a > before\r");
    tmux.Keys(NATALBOX_BINARY " /C\r");
    ASSERT_TRUE(tmux.WaitFor("Natalbox v2.50 (Spitfire)"));
    const pid_t program = tmux.Signal(SIGTSTP);
    ASSERT_TRUE(tmux.WaitFor("Stopped"));
    tmux.Keys("clear\r");
    ASSERT_TRUE(tmux.WaitFor("Natalbox v2.50 (Spitfire)", false));
    tmux.Keys(std::string(resume) + "\r");
    // Back in its key wait, it has drawn whatever it was to draw; the pane
    // takes its output before the shell's that follows.
    ASSERT_TRUE(WaitAsleep(program)) << "state " << StateOf(program).state;
    tmux.Keys("stty -a > modes; echo listed\r");
    ASSERT_TRUE(tmux.WaitFor("listed"));
    EXPECT_EQ(tmux.Screen().find("Spitfire"), std::string::npos)
        << "nothing drawn over the shell\n"
        << tmux.Screen();
    EXPECT_EQ(Modes(dir.Read("modes")), kCooked);
    tmux.Keys("fg\r");
    ASSERT_TRUE(tmux.WaitFor("[A] Spitfire Work Path"));
    tmux.Keys("\x1b");
    ASSERT_TRUE(tmux.WaitFor("Thank you for using Natalbox!"));
    tmux.Keys("echo status=$?; stty -a > after\r");
    ASSERT_TRUE(tmux.WaitFor("status=0"));
    EXPECT_EQ(dir.Read("after"), dir.Read("before"));
  }
}

TEST(TmuxTest, AResizeWhileWaitingDrawsTheTopLeftPartAtOnce) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  Tmux tmux(RunThenReport(dir, "/C"));
  ASSERT_TRUE(tmux.WaitFor("[E] Minimum Security level"));
  tmux.Run("resize-window -x 40 -y 8");
  ASSERT_TRUE(tmux.WaitFor("[E] Minimum Security level", false));
  tmux.Run("resize-window -x 100 -y 30");
  ASSERT_TRUE(tmux.WaitFor("[E] Minimum Security level"));
  const std::string screen = tmux.Screen();
  EXPECT_EQ(
      screen.substr(0, screen.find('\n')), "░░┌" +
                                               [] {
                                                 std::string line;
                                                 for (int i = 0; i < 74; ++i)
                                                   line += "─";
                                                 return line;
                                               }() +
                                               "┐░░")
      << screen;
  // The resizes were no keys: "a" opens field A.
  tmux.Keys("a");
  ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!"));
}

TEST(TmuxTest, TheRedrawKeyWipesWhatAnotherProgramWrote) {
  SKIP_WITHOUT_TMUX();
  for (const char* term : {"screen", "xterm"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    Tmux tmux(RunThenReport(dir, "/C"), term);
    ASSERT_TRUE(tmux.WaitFor("[E] Minimum Security level"));
    std::ofstream(tmux.Format("#{pane_tty}"))
        << "\r\nFOREIGN TEXT" << std::flush;
    ASSERT_TRUE(tmux.WaitFor("FOREIGN TEXT"));
    tmux.Keys("?");
    ASSERT_TRUE(tmux.WaitFor("FOREIGN TEXT", false));
    EXPECT_NE(tmux.Screen().find("[A] Spitfire Work Path"), std::string::npos);
    // Ctrl-S is a key, not a freeze: the menu still answers.
    tmux.Keys("\x13");
    tmux.Keys("c");
    ASSERT_TRUE(tmux.WaitFor("How many extra minutes"));
  }
}

TEST(TmuxTest, CtrlCAsTheEditorsFirstKeyIsAKey) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  Tmux tmux(RunThenReport(dir, "/C"));
  ASSERT_TRUE(tmux.WaitFor("[E] Minimum Security level"));
  tmux.Keys("\x03");
  // The menu takes it as a key it has no use for, and still answers.
  tmux.Keys("a");
  ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!"));
  tmux.Keys("\x1b");
  ASSERT_TRUE(tmux.WaitFor("Spitfire work Directory!", false));
  tmux.Keys("\x1b");
  ASSERT_TRUE(WaitForFile(dir, "modes"));
  EXPECT_EQ(dir.Read("status"), "0\n");
}

}  // namespace
}  // namespace e2e
