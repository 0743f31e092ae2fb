/*
 * Runs the program under test in a child process and collects its output and exit status for the
 * tests. Both kinds of run build their argument and environment strings before the fork and end in
 * ExecChild, which resets signals and executes. With a terminal, output comes in through Pump,
 * which reads the pty master, appends to output_ and feeds the screen emulator, so the waiting
 * methods call it in small slices until their deadline. The end of the process (exited_) and the
 * end of its output (master_eof_) are tracked apart, because either can be seen first. Without a
 * terminal, output goes to descriptors that the caller or the run supplies, and the parent polls
 * waitpid.
 */
#include "program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "testing/ordinary_user.h"

namespace e2e {
namespace {

using namespace std::literals;
namespace fs = std::filesystem;

constexpr const char* kFakeTimeLibrary = NATALBOX_FAKETIME;
// Absolute paths, since execve does not search PATH.
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kEnv = "/usr/bin/env";

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  // The result is clamped because poll takes a negative timeout as "wait for ever". The cast cuts
  // fractions, so 0.9 ms left gives 0.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Everything a file descriptor of a regular file holds, from offset 0.
std::string ReadWholeFd(int fd) {
  std::string bytes;
  char buf[65536];
  off_t offset = 0;
  for (;;) {
    // pread leaves the file offset alone. The child's descriptor is a duplicate sharing that
    // offset, so a plain read during a run would move the place where the program writes next.
    ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, n);
    offset += n;
  }
  return bytes;
}

// Exit status as a shell reports it.
int ShellStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A program killed by SIGKILL (9), for instance, gives 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return kNoExit;
}

// All of `bytes` to a file descriptor, as far as it takes them.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(n);
  }
}

// argv and envp of one run, built before the fork.
struct Exec {
  std::vector<std::string> argv;
  std::vector<std::string> envp;

  std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    // The pointers lead into the strings' own buffers, so the vector and its strings must stay
    // unchanged until execve has run in the child.
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }
};

// As root with as_user the command reads setpriv, its options, env, the two variables, the
// program, its arguments; otherwise it starts at env. setpriv and env each replace themselves with
// the next command, so the pid from the fork ends up being the program's own, and signals and
// waits reach it directly.
Exec BuildExec(const RunOptions& options) {
  Exec exec;
  if (options.as_user && geteuid() == 0) {
    exec.argv = {kSetpriv, "--reuid=" + std::to_string(kOrdinaryUid),
                 "--regid=" + std::to_string(kOrdinaryGid), "--clear-groups"};
  }
  // env puts the preload on the program alone, after any user switch.
  exec.argv.insert(exec.argv.end(),
                   {kEnv, "LD_PRELOAD="s + kFakeTimeLibrary,
                    "FAKETIME=" + options.fake_time, NATALBOX_BINARY});
  exec.argv.insert(exec.argv.end(), options.args.begin(), options.args.end());
  exec.envp = {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "TZ=UTC"};
  return exec;
}

// In the child after the fork: the signal state of a fresh process, the
// directory, then the program. Only async-signal-safe calls.
[[noreturn]] void ExecChild(const RunOptions& options, std::vector<char*>& argv,
                            std::vector<char*>& envp) {
  // A blocked mask and ignored signals survive execve. RunWithoutTerminal ignores SIGPIPE in the
  // test process, and without this reset the program would inherit that.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  // This comes after the caller has put its own descriptor on standard output, which is why
  // stdout_file wins over a capture.
  if (!options.stdout_file.empty()) {
    int fd =
        open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and the stdio buffers copied from the test process. The parent
    // sees 126 as the run's status.
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    close(fd);
  }
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  execve(argv[0], argv.data(), envp.data());
  // Reached only when execve itself fails, that is, when setpriv or env could not be started.
  _exit(127);
}

// A run with no controlling terminal (own session) on the given standard
// input, output and error; the child, not yet waited for.
pid_t Spawn(const RunOptions& options, int in, int out, int err) {
  // The strings and pointer arrays are allocated before the fork; in the child an allocator lock
  // held by another thread would never be released.
  Exec exec = BuildExec(options);
  std::vector<char*> argv = exec.Pointers(exec.argv);
  std::vector<char*> envp = exec.Pointers(exec.envp);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive the exec while
    // originals opened with O_CLOEXEC or MFD_CLOEXEC disappear.
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    ExecChild(options, argv, envp);
  }
  return pid;
}

}  // namespace

pid_t StartWithoutTerminal(const RunOptions& options, int stdout_fd) {
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  EXPECT_GE(null, 0) << "/dev/null: " << strerror(errno);
  const pid_t pid =
      Spawn(options, null, stdout_fd >= 0 ? stdout_fd : null, null);
  EXPECT_GE(pid, 0) << "fork: " << strerror(errno);
  // The child keeps its own copies. After a failed fork the returned pid is negative, which
  // WaitForExit turns into kNoExit.
  close(null);
  return pid;
}

int WaitForExit(pid_t pid, int timeout_ms) {
  if (pid < 0) return kNoExit;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the program did not end within " << timeout_ms << " ms";
      kill(pid, SIGKILL);
      // Blocking is fine after SIGKILL, and the wait keeps the child from staying behind as a
      // zombie.
      waitpid(pid, &status, 0);
      return kNoExit;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ShellStatus(status);
}

std::string UserRunUnavailable() {
  // A static initialised by a lambda: the probe forks once per test process and later calls get
  // the same answer.
  static const std::string reason = []() -> std::string {
    if (geteuid() != 0) return "";  // the tests already run as one
    if (access(kSetpriv, X_OK) != 0) return "setpriv is not installed";
    // The binary's directories must be open to that user.
    pid_t pid = fork();
    if (pid == 0) {
      std::string uid = "--reuid=" + std::to_string(kOrdinaryUid);
      std::string gid = "--regid=" + std::to_string(kOrdinaryGid);
      // The check runs as the other user because root's own access would say nothing about
      // directory modes. After sh -c the first operand is $0, so the binary is $0 and the library
      // $1.
      execl(kSetpriv, kSetpriv, uid.c_str(), gid.c_str(), "--clear-groups",
            "/bin/sh", "-c", "test -x \"$0\" && test -r \"$1\"",
            NATALBOX_BINARY, kFakeTimeLibrary, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return "cannot fork";
    if (ShellStatus(status) != 0) {
      return "uid " + std::to_string(kOrdinaryUid) + " cannot run " +
             NATALBOX_BINARY + " with libfaketime";
    }
    return "";
  }();
  return reason;
}

void GiveToRunUser(const TempDir& dir) {
  EXPECT_TRUE(GiveToOrdinaryUser(dir.path())) << strerror(errno);
}

// Answers to the program's queries (cursor position) go back as a real
// terminal's would.
Terminal::Terminal(const RunOptions& options)
    : vt_([this](std::string_view answer) { WriteAll(master_, answer); }) {
  Exec exec = BuildExec(options);
  std::vector<char*> argv = exec.Pointers(exec.argv);
  std::vector<char*> envp = exec.Pointers(exec.envp);
  if (options.capture_stdout) {
    // The program sees a file instead of a terminal on this descriptor, and the parent can read it
    // at any time through its own copy.
    stdout_fd_ = memfd_create("natalbox-stdout", MFD_CLOEXEC);
    EXPECT_GE(stdout_fd_, 0) << "memfd_create: " << strerror(errno);
  }
  if (options.capture_stderr) {
    stderr_fd_ = memfd_create("natalbox-stderr", MFD_CLOEXEC);
    EXPECT_GE(stderr_fd_, 0) << "memfd_create: " << strerror(errno);
  }
  struct winsize size = {};
  size.ws_row = ScreenImage::kRows;
  size.ws_col = ScreenImage::kColumns;
  // forkpty gives the child its own session with the pty as controlling
  // terminal on stdin, stdout and stderr.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // Must follow forkpty, which has just put the pty on all three descriptors.
    if (stdout_fd_ >= 0) dup2(stdout_fd_, STDOUT_FILENO);
    if (stderr_fd_ >= 0) dup2(stderr_fd_, STDERR_FILENO);
    ExecChild(options, argv, envp);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "forkpty: " << strerror(errno);
    // Marks the run as over, so that no wait or kill is tried with pid_ at -1, which kill would
    // take as every process it may signal. status_ stays kNoExit.
    exited_ = true;
    return;
  }
  // Pump reads until EAGAIN, so a blocking master would hang it once the output is drained.
  // Close-on-exec keeps programs started later from holding this master open.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

Terminal::~Terminal() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (stdout_fd_ >= 0) close(stdout_fd_);
  if (stderr_fd_ >= 0) close(stderr_fd_);
}

bool Terminal::Pump(int timeout_ms) {
  // Sleeping out the timeout keeps callers that loop over Pump from spinning after the end of
  // output.
  if (master_eof_) {
    if (timeout_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
    return false;
  }
  pollfd fd = {master_, POLLIN, 0};
  // poll reports a hangup even though only POLLIN is asked for, so the read below also gets to see
  // the end.
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  bool got = false;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, n);
      vt_.Feed(std::string_view(buf, n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: the program and every process holding the pty are gone.
    if (n == 0 || (n < 0 && errno != EAGAIN)) master_eof_ = true;
    break;
  }
  return got;
}

void Terminal::Reap(bool block) {
  // Once reaped, the pid may belong to another process, so it is not waited for again.
  if (exited_) return;
  int status = 0;
  pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done == pid_) {
    exited_ = true;
    status_ = ShellStatus(status);
  }
}

// The input is cut after each lone Esc. "ab", Esc, "c" goes out as "ab" with the Esc, then a 250
// ms pause, then "c"; Esc followed by "[A" goes out whole. An Esc at the very end also pauses,
// which separates it from the next call's bytes.
void Terminal::Type(std::string_view bytes) {
  auto send = [this](std::string_view chunk) {
    while (!chunk.empty()) {
      ssize_t n = write(master_, chunk.data(), chunk.size());
      if (n > 0) {
        chunk.remove_prefix(n);
      } else if (n < 0 && errno == EAGAIN) {
        Pump(10);  // the program is behind; let its output drain
      } else if (!(n < 0 && errno == EINTR)) {
        ADD_FAILURE() << "cannot type into the terminal: " << strerror(errno);
        return;
      }
    }
  };
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    bool lone_esc =
        bytes[i] == '\x1b' &&
        (i + 1 == bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != 'O'));
    if (!lone_esc) continue;
    send(bytes.substr(start, i + 1 - start));
    start = i + 1;
    // The pause is spent reading, so that the program is not held up by a full pty.
    auto until = Clock::now() + std::chrono::milliseconds(kEscPauseMs);
    while (Clock::now() < until) Pump(MillisecondsLeft(until));
  }
  send(bytes.substr(start));
}

void Terminal::Interrupt() {
  // Sent to the process itself and not typed as a control character, so it works whatever mode the
  // terminal is in.
  if (!exited_ && pid_ > 0) kill(pid_, SIGINT);
}

bool Terminal::WaitForText(std::string_view utf8, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (vt_.Image().Contains(utf8)) return true;
    Reap(false);
    // Giving up early needs both flags: a program that has ended may still have unread output in
    // the pty.
    if ((exited_ && master_eof_) || Clock::now() >= deadline) break;
    Pump(std::min(20, MillisecondsLeft(deadline)));
  }
  ADD_FAILURE() << "\"" << utf8 << "\" did not appear"
                << (exited_ ? " (the program has ended)" : "") << "; screen:\n"
                << vt_.Image().Dump();
  return false;
}

bool Terminal::Settle(int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Counting starts at the call, so a program that writes nothing counts as settled after
  // quiet_ms.
  auto last = Clock::now();
  for (;;) {
    if (Pump(std::min(20, quiet_ms))) last = Clock::now();
    if (Clock::now() - last >= std::chrono::milliseconds(quiet_ms)) {
      return true;
    }
    if (Clock::now() >= deadline) break;
  }
  ADD_FAILURE() << "the output did not settle within " << timeout_ms
                << " ms; screen:\n"
                << vt_.Image().Dump();
  return false;
}

int Terminal::WaitExit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_) {
    // Reading goes on while waiting, since a program blocked on a full pty would never end.
    Pump(20);
    Reap(false);
    if (!exited_ && Clock::now() >= deadline) {
      ADD_FAILURE() << "the program did not end within " << timeout_ms
                    << " ms; screen:\n"
                    << vt_.Image().Dump();
      if (pid_ > 0) kill(pid_, SIGKILL);
      Reap(true);
      // Reap has just stored 137 for the kill; this overwrites it so that a timeout reads as
      // kNoExit.
      status_ = kNoExit;
      return kNoExit;
    }
  }
  // What it wrote last may still lie in the pty.
  auto drain_until = Clock::now() + std::chrono::seconds(2);
  while (!master_eof_ && Clock::now() < drain_until) Pump(50);
  return status_;
}

ScreenImage Terminal::Screen() {
  Pump(0);
  return vt_.Image();
}

ScreenImage Terminal::ScreenAfter(size_t bytes) const {
  // Replays into a fresh emulator without an answer function, so vt_ is untouched and no query is
  // answered twice. A count beyond the output, such as npos from a failed find, takes all of it.
  VtScreen vt;
  vt.Feed(std::string_view(output_).substr(0, bytes));
  return vt.Image();
}

std::string Terminal::CapturedStdout() const {
  EXPECT_GE(stdout_fd_, 0) << "the run was not made with capture_stdout";
  return stdout_fd_ < 0 ? std::string() : ReadWholeFd(stdout_fd_);
}

std::string Terminal::CapturedStderr() const {
  EXPECT_GE(stderr_fd_, 0) << "the run was not made with capture_stderr";
  return stderr_fd_ < 0 ? std::string() : ReadWholeFd(stderr_fd_);
}

PlainRun RunWithoutTerminal(const RunOptions& options,
                            std::optional<std::string> stdin_bytes,
                            int timeout_ms) {
  PlainRun run;
  // A program that stops reading must not take the test down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  int out = memfd_create("natalbox-stdout", MFD_CLOEXEC);
  int err = memfd_create("natalbox-stderr", MFD_CLOEXEC);
  // input[1] stays -1 for /dev/null, which tells the loop below that there is nothing to write.
  int input[2] = {-1, -1};
  if (stdin_bytes) {
    if (pipe2(input, O_CLOEXEC) != 0) input[0] = input[1] = -1;
  } else {
    input[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  if (out < 0 || err < 0 || input[0] < 0) {
    ADD_FAILURE() << "cannot set up the run: " << strerror(errno);
    return run;
  }
  const pid_t pid = Spawn(options, input[0], out, err);
  // With the parent's read end closed, a write fails with EPIPE once the program's side is gone.
  close(input[0]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
  } else {
    std::string_view pending = stdin_bytes ? *stdin_bytes : std::string_view();
    // A blocking write to a program that does not read would hold the loop past its deadline.
    if (input[1] >= 0) fcntl(input[1], F_SETFL, O_NONBLOCK);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
      if (input[1] >= 0) {
        ssize_t n = pending.empty()
                        ? 0
                        : write(input[1], pending.data(), pending.size());
        if (n > 0) pending.remove_prefix(n);
        // Closing the write end gives the program its end of file. Empty input gets there on the
        // first pass, without a write.
        if (pending.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          close(input[1]);  // all typed, or the program closed its end
          input[1] = -1;
        }
      }
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        run.status = ShellStatus(status);
        break;
      }
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the program did not end within " << timeout_ms
                      << " ms";
        kill(pid, SIGKILL);
        // The status is collected but not stored, so run.status stays kNoExit.
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (input[1] >= 0) close(input[1]);
  // Reading can wait until the end because the output lies in memory files, which do not fill up
  // and block the writer as a pipe would.
  run.out = ReadWholeFd(out);
  run.err = ReadWholeFd(err);
  close(out);
  close(err);
  return run;
}

}  // namespace e2e
