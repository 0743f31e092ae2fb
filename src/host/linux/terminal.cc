// The console on a Unix terminal: the screen model drawn on the controlling
// terminal, keys read raw from it, the break key, and what the signal
// handlers ask of it.

#include "host/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "host/console_host.h"
#include "host/linux/locale_charset.h"
#include "host/linux/no_size_terminal.h"
#include "host/shared/frame_encoder.h"
#include "host/shared/key_decoder.h"
#include "host/signals.h"

namespace {

// Terminals whose erase paints in the current background colour (terminfo's
// bce). A table rather than terminfo: no library to load and no file to read
// on every run, and a name missing here only costs bytes.
bool ErasesInColour(std::string_view term) {
  for (std::string_view family : {"xterm", "rxvt", "linux", "putty", "konsole",
                                  "gnome", "vte", "alacritty", "foot"}) {
    if (term.starts_with(family)) return true;
  }
  return false;
}

// Terminals that cannot place the cursor; an unset TERM tells nothing more.
bool AddressesCursor(std::string_view term) {
  return !term.empty() && term != "dumb" && term != "unknown";
}

// Whether the terminal on `fd` can show the screen: not dosemu2's, whose
// console would print the escape sequences.
bool ShowsScreen(int fd, std::string_view term) {
  return !IsNoSizeTerminal(fd) && AddressesCursor(term);
}

// The screen's size on a terminal of `size`; one that reports no width or
// no height is taken as the PC's.
void VisibleSize(const winsize& size, int& columns, int& rows) {
  columns = kScreenColumns;
  rows = kScreenRows;
  if (size.ws_col > 0 && size.ws_row > 0) {
    columns = std::min<int>(columns, size.ws_col);
    rows = std::min<int>(rows, size.ws_row);
  }
}

// The terminal in raw mode for as long as the program holds it. A stop lends
// it to the shell; the program takes it back once it runs in the foreground
// again, as a job continued in the background must leave the terminal to
// whoever has it.
//
// The signal handlers (signals.cc) call Suspend, Resume, NoteBreak and
// RequestRepaint, each with every signal blocked, so that no two run at
// once. Suspend and Resume read tty_, display_, saved_ and raw_ only once
// raw_wanted_ or raw_applied_ is set, and Open writes them before it sets
// either, with a fence between; NoteBreak and RequestRepaint read only the
// wake pipe's write end, -1 until Open has made the pipe. The main loop
// changes the two flags with every signal blocked (Lent, Restore). Of what
// else it changes later, raw_'s local flags are one word (KeyWait) and the
// cursor last shown two (Draw): a handler sees each word old or new, and at
// worst puts the cursor back where the frame before left it.
class TerminalHost final : public ConsoleHost, private KeyBytes {
 public:
  void Show(const Screen& screen) override;
  void ShowPrepared(const Screen& screen,
                    const PreparedFrame& prepared) override;
  void Repaint() override;
  int ReadKey() override;
  void KeyWait(bool waiting) override;
  void DiscardTypeAhead() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  bool TakeBreak() override;
  void IgnoreBreak() override;
  void Restore() override;
  void SayOffScreen(std::string_view line) override;

  // Async-signal-safe, for the handlers.
  void Suspend();
  void Resume();
  void NoteBreak();
  void RequestRepaint();

 private:
  void Open();
  bool Lent();
  void ShowWith(const Screen& screen, const PreparedFrame* prepared);
  // The frame that `prepared` holds, where it is the screen's on this
  // terminal, goes out as it is.
  void Draw(const Screen& screen, const PreparedFrame* prepared = nullptr);
  bool WriteAll(const char* bytes, int length);
  void WakeKeyWait();
  void TakeWakeups();
  int ReadByte(int timeout_ms) override;

  bool opened_ = false;
  int tty_ = -1;   // the controlling terminal, -1 when there is none
  int input_ = 0;  // where keys come from
  bool input_ended_ = false;
  KeyInput keys_ = {};
  bool display_ = false;  // the terminal can show the screen
  termios saved_ = {};
  termios raw_ = {};
  // Written by the handlers to wake a wait for a key.
  int wake_pipe_[2] = {-1, -1};
  // The terminal is the program's from Open to Restore ...
  volatile std::sig_atomic_t raw_wanted_ = 0;
  // ... and in raw mode while it is not lent to the shell.
  volatile std::sig_atomic_t raw_applied_ = 0;
  // Set by the handlers, taken by the main loop.
  volatile std::sig_atomic_t repaint_pending_ = 0;
  volatile std::sig_atomic_t break_pending_ = 0;
  FrameEncoder encoder_ = {};
  // The last screen shown, drawn anew after a stop or a resize.
  Screen last_ = {};
  char frame_[kMaxFrameBytes] = {};
};

void TerminalHost::Open() {
  if (opened_) return;
  opened_ = true;

  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // no terminal: keys from standard input, no display
  if (tcgetattr(fd, &saved_) != 0) {
    close(fd);
    return;
  }
  // Before raw mode, which an ending signal must undo from then on (the
  // tie: host/signals.h).
  InstallSignalHandlers();
  const char* term = std::getenv("TERM");
  const std::string_view term_name = term != nullptr ? term : "";
  display_ = ShowsScreen(fd, term_name);
  encoder_.erases_in_colour = ErasesInColour(term_name);
  encoder_.charset = LocaleCharset();
  // Without it the handlers have nothing to wake; the waits still work.
  if (pipe2(wake_pipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe_[0] = wake_pipe_[1] = -1;
  }
  raw_ = saved_;
  raw_.c_lflag &= ~(ECHO | ICANON);
  // Ctrl-S and Ctrl-Q are keys, not flow control.
  raw_.c_iflag &= ~(ICRNL | IXON);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  tty_ = input_ = fd;
  std::atomic_signal_fence(std::memory_order_release);
  // Before the switch, so that a signal from here on switches back.
  raw_wanted_ = 1;
  raw_applied_ = 1;
  tcsetattr(tty_, TCSANOW, &raw_);
}

// Whether a stop lent the terminal to the shell and the program has not
// had it back yet; it takes it back here when it is in the foreground
// again, as when the shell's fg sends no continue signal.
bool TerminalHost::Lent() {
  if (raw_wanted_ == 0 || raw_applied_ != 0) return false;
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  Resume();
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return raw_applied_ == 0;
}

void TerminalHost::Show(const Screen& screen) { ShowWith(screen, nullptr); }

void TerminalHost::ShowPrepared(const Screen& screen,
                                const PreparedFrame& prepared) {
  ShowWith(screen, &prepared);
}

void TerminalHost::ShowWith(const Screen& screen,
                            const PreparedFrame* prepared) {
  if (!screen.touched) return;
  Open();
  if (!display_) return;
  last_ = screen;
  Draw(screen, prepared);
}

void TerminalHost::Repaint() { encoder_.shown.valid = false; }

void TerminalHost::Draw(const Screen& screen, const PreparedFrame* prepared) {
  // Drawn whole once taken back.
  if (Lent()) return;
  if (repaint_pending_ != 0) {
    repaint_pending_ = 0;
    encoder_.shown.valid = false;
  }
  winsize size = {};
  if (ioctl(tty_, TIOCGWINSZ, &size) != 0) size = {};
  int columns, rows;
  VisibleSize(size, columns, rows);
  const int length =
      prepared != nullptr
          ? EncodeFrame(encoder_, screen, columns, rows, *prepared, frame_)
          : EncodeFrame(encoder_, screen, columns, rows, frame_);
  // A frame cut short leaves the terminal unknown: the next one is whole.
  if (!WriteAll(frame_, length)) encoder_.shown.valid = false;
}

// False when the bytes did not all go out: the terminal is gone, or the
// break key came while it took no more.
bool TerminalHost::WriteAll(const char* bytes, int length) {
  while (length > 0) {
    const ssize_t n = write(tty_, bytes, length);
    if (n < 0 && errno == EINTR && break_pending_ == 0) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<int>(n);
    // The break cut the write short: the rest would wait on the terminal.
    if (length > 0 && break_pending_ != 0) return false;
  }
  return true;
}

void TerminalHost::TakeWakeups() {
  char drained[64];
  while (read(wake_pipe_[0], drained, sizeof drained) > 0) {
  }
  if (repaint_pending_ != 0 && last_.touched) Draw(last_);
}

int TerminalHost::ReadKey() {
  Open();
  return NextKey(keys_, *this);
}

int TerminalHost::ReadByte(int timeout_ms) {
  if (input_ended_) return kEnded;
  for (;;) {
    // Lent, in the background: the keys are the shell's, and the wait looks
    // for the foreground now and then.
    constexpr int kLentLookMs = 200;
    const bool lent = Lent();
    const bool forever = timeout_ms < 0;
    pollfd wait[2] = {{lent ? -1 : input_, POLLIN, 0},
                      {wake_pipe_[0], POLLIN, 0}};
    const int ready = poll(wait, 2, lent && forever ? kLentLookMs : timeout_ms);
    // GetKey ends the program on the break key.
    if (break_pending_ != 0) return kInterrupted;
    if (ready == 0 && lent && forever) continue;
    if (ready == 0) return kQuiet;
    if (ready < 0 && errno != EINTR) break;
    // A stop, a resize: the screen is drawn anew and the wait goes on.
    if (ready < 0 || wait[1].revents != 0) TakeWakeups();
    if (ready < 0 || wait[0].revents == 0) continue;
    unsigned char byte;
    const ssize_t n = read(input_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    break;
  }
  input_ended_ = true;
  return kEnded;
}

void TerminalHost::KeyWait(bool waiting) {
  Open();
  if (tty_ < 0) return;
  // While a key is awaited Ctrl-C is a key, not the break.
  if (waiting) {
    raw_.c_lflag &= ~ISIG;
  } else {
    raw_.c_lflag |= ISIG;
  }
  if (raw_applied_ != 0) tcsetattr(tty_, TCSANOW, &raw_);
}

void TerminalHost::DiscardTypeAhead() {
  keys_ = {};
  // Keys typed while the terminal is lent are the shell's.
  if (tty_ >= 0 && !Lent()) tcflush(tty_, TCIFLUSH);
}

void TerminalHost::Bell() {
  Open();
  if (tty_ >= 0 && !Lent()) WriteAll("\a", 1);
}

void TerminalHost::Sleep(int milliseconds) {
  timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) TakeWakeups();
}

bool TerminalHost::TakeBreak() {
  if (break_pending_ == 0) return false;
  break_pending_ = 0;
  return true;
}

void TerminalHost::IgnoreBreak() {
  signal(SIGINT, SIG_IGN);
  break_pending_ = 0;
}

void TerminalHost::SayOffScreen(std::string_view line) {
  Open();
  // The screen is drawn on the controlling terminal, the one terminal whose
  // session tcgetsid tells: a standard error there would show the line
  // twice, anywhere else (a wrapper's file) it is the only trace.
  if (display_ && tcgetsid(2) >= 0) return;
  // Standard error is the last one to tell: a write that fails is dropped.
  for (std::string_view rest : {line, std::string_view("\n")}) {
    while (!rest.empty()) {
      const ssize_t w = write(2, rest.data(), rest.size());
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return;
      rest.remove_prefix(static_cast<size_t>(w));
    }
  }
}

void TerminalHost::Restore() {
  if (raw_wanted_ == 0) return;
  if (raw_applied_ != 0 && display_ && encoder_.shown.valid) {
    const int length = EncodeRestore(encoder_.shown, frame_);
    WriteAll(frame_, length);
  }
  // A signal between the two would find raw mode given up but not yet
  // undone; it comes once the modes are the user's again.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  // Lent, the terminal already has the modes of whoever holds it now.
  const bool holding = raw_applied_ != 0;
  raw_wanted_ = 0;
  raw_applied_ = 0;
  // No drain, which a terminal that takes no more would make endless.
  if (holding) tcsetattr(tty_, TCSANOW, &saved_);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TerminalHost::Suspend() {
  if (raw_applied_ == 0) return;
  raw_applied_ = 0;
  const int saved_errno = errno;
  if (display_) {
    char bytes[1 + kMaxRestoreBytes];
    // CAN ends a sequence that the signal cut short.
    bytes[0] = '\x18';
    const int length = 1 + EncodeRestore(encoder_.shown, bytes + 1);
    // A terminal that takes no more must not keep the program from ending.
    const int flags = fcntl(tty_, F_GETFL);
    fcntl(tty_, F_SETFL, flags | O_NONBLOCK);
    [[maybe_unused]] const ssize_t sent = write(tty_, bytes, length);
    fcntl(tty_, F_SETFL, flags);
  }
  tcsetattr(tty_, TCSANOW, &saved_);
  errno = saved_errno;
}

void TerminalHost::Resume() {
  if (raw_wanted_ == 0) return;
  const int saved_errno = errno;
  const pid_t foreground = tcgetpgrp(tty_);
  if (foreground > 0 && foreground != getpgrp()) {
    // Continued in the background: whoever holds the terminal set its
    // modes, and a stop that bypassed Suspend left them to the shell too.
    raw_applied_ = 0;
  } else {
    tcsetattr(tty_, TCSANOW, &raw_);
    raw_applied_ = 1;
    RequestRepaint();
  }
  errno = saved_errno;
}

void TerminalHost::NoteBreak() {
  break_pending_ = 1;
  WakeKeyWait();
}

void TerminalHost::RequestRepaint() {
  repaint_pending_ = 1;
  WakeKeyWait();
}

void TerminalHost::WakeKeyWait() {
  if (wake_pipe_[1] < 0) return;
  const int saved_errno = errno;
  // A full pipe wakes the wait as well.
  [[maybe_unused]] const ssize_t sent = write(wake_pipe_[1], "", 1);
  errno = saved_errno;
}

// The one terminal host, at namespace scope for the signal handlers: those
// of the ending signals, SIGTSTP, SIGCONT, SIGWINCH and the break key's
// SIGINT (signals.cc) reach it through the functions below.
constinit TerminalHost terminal_host;

}  // namespace

ConsoleHost& TerminalConsoleHost() { return terminal_host; }

void SuspendTerminal() { terminal_host.Suspend(); }

void ResumeTerminal() { terminal_host.Resume(); }

void NoteTerminalResized() { terminal_host.RequestRepaint(); }

void NoteBreakKey() { terminal_host.NoteBreak(); }
