// The console on a Unix terminal: the screen model drawn with ANSI
// sequences on the controlling terminal, keys read raw from it.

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
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/digits.h"
#include "host/break_key.h"
#include "host/charset.h"
#include "host/console_host.h"
#include "host/cp437.h"

namespace {

// The longest a cell can take: a cursor move, a colour change and a glyph.
constexpr int kMaxCellBytes =
    sizeof "\x1b[25;80H" + sizeof "\x1b[0;97;47;5m" + 3;
constexpr int kFrameExtra = 64;

// Bytes on their way to the terminal.
struct Out {
  char* bytes;
  int length;
};

char frame_bytes[kScreenRows * kScreenColumns * kMaxCellBytes + kFrameExtra];

[[gnu::always_inline]] inline void Put(Out& out, std::string_view text) {
  std::memcpy(out.bytes + out.length, text.data(), text.size());
  out.length += static_cast<int>(text.size());
}

[[gnu::always_inline]] inline void PutNumber(Out& out, int n) {
  // Rows and columns: one or two digits.
  char* at = out.bytes + out.length;
  if (n < 10 && n >= 0) {
    at[0] = static_cast<char>('0' + n);
    out.length += 1;
  } else if (n < 100 && n >= 0) {
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
    out.length += 2;
  } else {
    out.length = static_cast<int>(WriteDigits(at, n) - out.bytes);
  }
}

[[gnu::always_inline]] inline void PutCursor(Out& out, int column, int row) {
  Put(out, "\x1b[");
  PutNumber(out, row);
  Put(out, ";");
  PutNumber(out, column);
  Put(out, "H");
}

constexpr uint8_t kBlankAttr = 0x07;

// ESC[0;3Xm or 9X for a bright one, 4Y for the back, ;5 for blinking.
[[gnu::always_inline]] inline void PutAttr(Out& out, uint8_t attr) {
  char* at = out.bytes + out.length;
  std::memcpy(at, "\x1b[0;", 4);
  at[4] = (attr & 0x08) != 0 ? '9' : '3';
  at[5] = static_cast<char>('0' + kPcAnsiColour[attr & 7]);
  at[6] = ';';
  at[7] = '4';
  at[8] = static_cast<char>('0' + kPcAnsiColour[(attr >> 4) & 7]);
  int length = 9;
  if ((attr & 0x80) != 0) {
    at[length++] = ';';
    at[length++] = '5';
  }
  at[length++] = 'm';
  out.length += length;
}

// A glyph as the terminal's character set takes it; made when first drawn.
struct Glyph {
  uint8_t length;  // 0 until made
  char bytes[3];
};

void MakeUtf8(uint16_t code, Glyph& glyph) {
  if (code < 0x80) {
    glyph.bytes[0] = static_cast<char>(code);
    glyph.length = 1;
  } else if (code < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 3;
  }
}

void MakeGlyph(Charset charset, uint8_t byte, Glyph& glyph) {
  glyph.length = 1;
  switch (charset) {
    case Charset::kUtf8:
      MakeUtf8(Cp437ToUnicode(byte), glyph);
      return;
    case Charset::kCp437:
      // The bytes a terminal would act on as C0 or C1 controls.
      if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) break;
      glyph.bytes[0] = static_cast<char>(byte);
      return;
    case Charset::kAscii:
      break;
  }
  glyph.bytes[0] = Cp437ToAscii(byte);
}

// False when the bytes did not all go out: the terminal is gone, or the
// break key came while it took no more.
bool WriteAll(int fd, const char* bytes, int length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR && !BreakPending()) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<int>(n);
  }
  return true;
}

// What the terminal shows now, so that a frame sends only the changes.
struct Shown {
  bool valid;
  int columns;  // the part of the screen the terminal can hold
  int rows;
  uint8_t chars[kScreenRows][kScreenColumns];
  uint8_t attrs[kScreenRows][kScreenColumns];
  int cursor_column;
  int cursor_row;
  bool cursor_visible;
};

// Terminals whose erase paints in the current background colour (terminfo's
// bce); on any other the blank cells of a frame are drawn one by one. A
// table rather than terminfo: no library to load and no file to read on
// every run, and a name missing here only costs bytes.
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

// Set from signal handlers, read by the main loop.
volatile std::sig_atomic_t repaint_pending = 0;
// Written by signal handlers to wake a wait for a key.
int wake_pipe[2] = {-1, -1};

void RequestRepaint() {
  repaint_pending = 1;
  WakeKeyWait();
}

class TerminalHost final : public ConsoleHost {
 public:
  void Show(const Screen& screen) override;
  void Repaint() override;
  int ReadByte(int timeout_ms) override;
  void KeyWait(bool waiting) override;
  void DiscardTypeAhead() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  void Restore() override;

  // Async-signal-safe, for the handlers.
  void Suspend();
  void Resume();

 private:
  void Open();
  void Draw(const Screen& screen);
  void TakeWakeups();
  void PutRestore(Out& out) const;

  bool opened_ = false;
  int tty_ = -1;   // the controlling terminal, -1 when there is none
  int input_ = 0;  // where keys come from
  bool input_ended_ = false;
  bool display_ = false;  // the terminal can show the screen
  bool erases_in_colour_ = false;
  Charset charset_ = Charset::kAscii;
  Glyph glyphs_[256] = {};  // by PC byte, in charset_
  termios saved_ = {};
  termios raw_ = {};
  // Raw mode is the program's until Restore; a stop lends the terminal back.
  volatile std::sig_atomic_t raw_wanted_ = 0;
  volatile std::sig_atomic_t raw_applied_ = 0;
  Shown shown_ = {};
  // The last screen shown, drawn anew after a stop or a resize.
  Screen last_ = {};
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
  const char* term = std::getenv("TERM");
  const std::string_view term_name = term != nullptr ? term : "";
  display_ = AddressesCursor(term_name);
  erases_in_colour_ = ErasesInColour(term_name);
  charset_ = LocaleCharset();
  // Without it the handlers have nothing to wake; the waits still work.
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  raw_ = saved_;
  raw_.c_lflag &= ~(ECHO | ICANON);
  // Ctrl-S and Ctrl-Q are keys, not flow control.
  raw_.c_iflag &= ~(ICRNL | IXON);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  tty_ = input_ = fd;
  // Before the switch, so that a signal from here on switches back.
  raw_wanted_ = 1;
  raw_applied_ = 1;
  tcsetattr(tty_, TCSANOW, &raw_);
}

void TerminalHost::Show(const Screen& screen) {
  if (!screen.touched) return;
  Open();
  if (!display_) return;
  last_ = screen;
  if (repaint_pending != 0) {
    repaint_pending = 0;
    shown_.valid = false;
  }
  Draw(screen);
}

void TerminalHost::Repaint() { shown_.valid = false; }

void TerminalHost::Draw(const Screen& screen) {
  int columns = kScreenColumns;
  int rows = kScreenRows;
  winsize size = {};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    columns = std::min<int>(columns, size.ws_col);
    rows = std::min<int>(rows, size.ws_row);
  }

  Out out = {frame_bytes, 0};
  const bool whole =
      !shown_.valid || columns != shown_.columns || rows != shown_.rows;
  // After an erase that left the terminal's own colours, every cell is sent.
  const bool known = !whole || erases_in_colour_;
  int attr = -1;
  if (whole) {
    // Erased in the PC's light grey on black, blank cells of that colour
    // need no drawing of their own.
    PutAttr(out, kBlankAttr);
    Put(out, "\x1b[H\x1b[2J");
    attr = kBlankAttr;
    std::memset(shown_.chars, ' ', sizeof shown_.chars);
    std::memset(shown_.attrs, kBlankAttr, sizeof shown_.attrs);
  }

  bool drew = false;
  int at_column = 0;  // where the terminal's cursor is, 0 when unknown
  int at_row = 0;
  for (int r = 0; r < rows; ++r) {
    if (known && std::memcmp(screen.chars[r], shown_.chars[r], columns) == 0 &&
        std::memcmp(screen.attrs[r], shown_.attrs[r], columns) == 0) {
      continue;
    }
    const uint8_t* chars = screen.chars[r];
    const uint8_t* attrs = screen.attrs[r];
    uint8_t* shown_chars = shown_.chars[r];
    uint8_t* shown_attrs = shown_.attrs[r];
    for (int c = 0; c < columns; ++c) {
      const uint8_t ch = chars[c];
      const uint8_t at = attrs[c];
      if (known && ch == shown_chars[c] && at == shown_attrs[c]) {
        // A run the terminal already shows is passed eight cells at a time.
        while (c + 9 <= columns &&
               std::memcmp(chars + c + 1, shown_chars + c + 1, 8) == 0 &&
               std::memcmp(attrs + c + 1, shown_attrs + c + 1, 8) == 0) {
          c += 8;
        }
        continue;
      }
      if (!drew) {
        // The last cell must not scroll the terminal.
        Put(out, "\x1b[?7l");
        drew = true;
      }
      if (at_row != r + 1 || at_column != c + 1) PutCursor(out, c + 1, r + 1);
      if (at != attr) PutAttr(out, at);
      Glyph& glyph = glyphs_[ch];
      if (glyph.length == 0) MakeGlyph(charset_, ch, glyph);
      // The frame has room for three bytes of every glyph.
      std::memcpy(out.bytes + out.length, glyph.bytes, sizeof glyph.bytes);
      out.length += glyph.length;
      attr = at;
      at_row = r + 1;
      at_column = c + 2;
      shown_chars[c] = ch;
      shown_attrs[c] = at;
    }
  }
  if (drew) Put(out, "\x1b[0m\x1b[?7h");

  const int cursor_column = std::min(screen.column, columns);
  const int cursor_row = std::min(screen.row, rows);
  if (drew || whole || cursor_column != shown_.cursor_column ||
      cursor_row != shown_.cursor_row) {
    PutCursor(out, cursor_column, cursor_row);
  }
  if (whole || screen.cursor_visible != shown_.cursor_visible) {
    Put(out, screen.cursor_visible ? "\x1b[?25h" : "\x1b[?25l");
  }
  shown_.columns = columns;
  shown_.rows = rows;
  shown_.cursor_column = cursor_column;
  shown_.cursor_row = cursor_row;
  shown_.cursor_visible = screen.cursor_visible;
  // A frame cut short leaves the terminal unknown: the next one is whole.
  shown_.valid = WriteAll(tty_, out.bytes, out.length);
}

void TerminalHost::TakeWakeups() {
  char drained[64];
  while (read(wake_pipe[0], drained, sizeof drained) > 0) {
  }
  if (repaint_pending == 0) return;
  repaint_pending = 0;
  if (!last_.touched) return;
  shown_.valid = false;
  Draw(last_);
}

int TerminalHost::ReadByte(int timeout_ms) {
  Open();
  if (input_ended_) return kEndOfInput;
  for (;;) {
    pollfd wait[2] = {{input_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const int ready = poll(wait, 2, timeout_ms);
    // GetKey ends the program on the break key.
    if (BreakPending() || ready == 0) return kTimeout;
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
  return kEndOfInput;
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
  if (tty_ >= 0) tcflush(tty_, TCIFLUSH);
}

void TerminalHost::Bell() {
  Open();
  if (tty_ >= 0) WriteAll(tty_, "\a", 1);
}

void TerminalHost::Sleep(int milliseconds) {
  timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) TakeWakeups();
}

void TerminalHost::PutRestore(Out& out) const {
  Put(out, "\x1b[?7h\x1b[0m\x1b[?25h");
  PutCursor(out, shown_.cursor_column, shown_.cursor_row);
}

void TerminalHost::Restore() {
  if (tty_ < 0) return;
  if (display_ && shown_.valid) {
    Out out = {frame_bytes, 0};
    PutRestore(out);
    WriteAll(tty_, out.bytes, out.length);
  }
  // A signal between the two would find raw mode given up but not yet
  // undone; it comes once the modes are the user's again.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  raw_wanted_ = 0;
  raw_applied_ = 0;
  // No drain, which a terminal that takes no more would make endless.
  tcsetattr(tty_, TCSANOW, &saved_);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TerminalHost::Suspend() {
  if (raw_applied_ == 0) return;
  raw_applied_ = 0;
  const int saved_errno = errno;
  if (display_) {
    char bytes[64];
    Out out = {bytes, 0};
    // CAN ends a sequence that the signal cut short.
    Put(out, "\x18");
    PutRestore(out);
    // A terminal that takes no more must not keep the program from ending.
    const int flags = fcntl(tty_, F_GETFL);
    fcntl(tty_, F_SETFL, flags | O_NONBLOCK);
    [[maybe_unused]] const ssize_t sent = write(tty_, out.bytes, out.length);
    fcntl(tty_, F_SETFL, flags);
  }
  tcsetattr(tty_, TCSANOW, &saved_);
  errno = saved_errno;
}

void TerminalHost::Resume() {
  if (raw_wanted_ == 0) return;
  const int saved_errno = errno;
  tcsetattr(tty_, TCSANOW, &raw_);
  raw_applied_ = 1;
  errno = saved_errno;
  RequestRepaint();
}

constinit TerminalHost terminal_host;

}  // namespace

ConsoleHost& TerminalConsoleHost() { return terminal_host; }

void SuspendTerminal() { terminal_host.Suspend(); }

void ResumeTerminal() { terminal_host.Resume(); }

void NoteTerminalResized() { RequestRepaint(); }

void WakeKeyWait() {
  if (wake_pipe[1] < 0) return;
  const int saved_errno = errno;
  // A full pipe wakes the wait as well.
  [[maybe_unused]] const ssize_t sent = write(wake_pipe[1], "", 1);
  errno = saved_errno;
}
