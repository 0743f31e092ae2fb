#ifndef NATALBOX_TESTS_E2E_PROGRAM_RUN_H_
#define NATALBOX_TESTS_E2E_PROGRAM_RUN_H_

// Running the built program: in an 80x25 pseudo-terminal or without a
// terminal, with a fixed date, as root or as an ordinary user, with its exit
// status as a shell gives it. Waits that time out fail the test (ADD_FAILURE
// with a screen dump) and return; nothing here blocks for ever.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_tree.h"
#include "vt_screen.h"

namespace e2e {

// Every run gets LD_PRELOAD of libfaketime and FAKETIME set on the program
// alone (not on setpriv), TERM=xterm, LANG=C.UTF-8, TZ=UTC and a plain PATH;
// nothing else of the test's environment.
struct RunOptions {
  std::vector<std::string> args = {};  // argv[1..]
  std::string cwd = {};                // the program's current directory
  // libfaketime's start-at form: the clock starts there and runs on.
  std::string fake_time = "@2026-06-15 12:00:00";
  // Run as an ordinary user (uid/gid 65534 through setpriv when the tests
  // are root). Check UserRunUnavailable first; see SKIP_UNLESS_USER_RUN.
  bool as_user = false;
  // Terminal only: standard output goes to a regular file instead of the
  // pty (stdin and stderr stay on it); read it with CapturedStdout().
  bool capture_stdout = false;
  // Terminal only: standard error goes to a regular file instead of the
  // pty, as a wrapper that keeps it; read it with CapturedStderr().
  bool capture_stderr = false;
  // Standard output opened from this absolute path instead (created or
  // truncated), e.g. /dev/full for a write that fails; both kinds of run,
  // and it wins over capture_stdout.
  std::string stdout_file = {};
};

// Empty when RunOptions::as_user can be had, otherwise why not.
std::string UserRunUnavailable();
#define SKIP_UNLESS_USER_RUN()                              \
  if (std::string e2e_reason = ::e2e::UserRunUnavailable(); \
      !e2e_reason.empty())                                  \
  GTEST_SKIP() << "needs a run as an ordinary user: " << e2e_reason

// Hands the whole tree to the ordinary user of RunOptions::as_user, so that
// the program running as that user can enter it and write where the modes
// allow. Does nothing when the tests do not run as root.
void GiveToRunUser(const TempDir& dir);

// The exit status as a shell gives it: the code, or 128 + the signal.
// -1 when the program did not end in time (the test has failed then).
constexpr int kNoExit = -1;

// The program in an 80x25 pseudo-terminal that is its controlling terminal
// (own session). Its output is read whenever a method of this class runs;
// the program is killed at destruction when it has not ended.
class Terminal {
 public:
  explicit Terminal(const RunOptions& options);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types bytes as keys. An Esc that is not followed by '[' or 'O' in the
  // same call is a lone Esc: the harness pauses after it (kEscPauseMs) so
  // that it is not taken as the start of a key sequence. Until the program
  // has put the terminal in its own mode the line discipline still cooks
  // input: wait for a screen first.
  void Type(std::string_view bytes);
  static constexpr int kEscPauseMs = 250;
  // The break key: SIGINT to the program.
  void Interrupt();

  // Until the text shows anywhere on the screen; false (test failed) on
  // timeout.
  bool WaitForText(std::string_view utf8, int timeout_ms = 5000);
  // Until no output has come for `quiet_ms`; false (test failed) when the
  // output does not stop within the timeout.
  bool Settle(int quiet_ms = 200, int timeout_ms = 5000);
  // Waits for the end, reads the rest of the output, returns the status.
  int WaitExit(int timeout_ms = 10000);

  // The screen as it stands after the output received so far.
  ScreenImage Screen();
  // The screen as it stood when only the first `bytes` of Output() had
  // come, e.g. at the moment of a bell: ScreenAfter(Output().find('\a')).
  ScreenImage ScreenAfter(size_t bytes) const;
  // Everything the program wrote to the pty, unchanged.
  const std::string& Output() const { return output_; }
  // With capture_stdout: the bytes written to standard output so far.
  std::string CapturedStdout() const;
  // With capture_stderr: the bytes written to standard error so far.
  std::string CapturedStderr() const;

 private:
  // Reads available output, waiting up to `timeout_ms` for the first byte.
  // True when bytes came.
  bool Pump(int timeout_ms);
  void Reap(bool block);

  VtScreen vt_;
  int master_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  pid_t pid_ = -1;
  bool master_eof_ = false;
  bool exited_ = false;
  int status_ = kNoExit;
  std::string output_;
};

// The result of a run without a terminal.
struct PlainRun {
  int status = kNoExit;
  std::string out;  // standard output, a regular file
  std::string err;  // standard error, a regular file
};

// Runs the program with no terminal at all (own session, no controlling
// tty): standard input from `stdin_bytes` through a pipe, or /dev/null when
// nullopt. Fails the test and kills the program after `timeout_ms`.
PlainRun RunWithoutTerminal(const RunOptions& options,
                            std::optional<std::string> stdin_bytes,
                            int timeout_ms = 10000);

// Starts the program with no terminal (own session) and returns at once:
// standard input and error on /dev/null, standard output on `stdout_fd`
// (/dev/null when -1). Its process id, for WaitForExit.
pid_t StartWithoutTerminal(const RunOptions& options, int stdout_fd = -1);
// The status of a run so started, as a shell gives it; one that has not
// ended within `timeout_ms` fails the test, is killed, and gives kNoExit.
int WaitForExit(pid_t pid, int timeout_ms = 20000);

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_PROGRAM_RUN_H_
