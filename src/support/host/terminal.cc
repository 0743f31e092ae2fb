// The console on a Unix terminal: the screen model drawn with ANSI
// sequences on the controlling terminal, keys read raw from it.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "support/host/console_host.h"
#include "support/host/cp437.h"

namespace {

// The longest a cell can take: a cursor move, a colour change and a glyph.
constexpr int kMaxCellBytes =
    sizeof "\x1b[25;80H" + sizeof "\x1b[0;97;47;5m" + 3;
constexpr int kFrameExtra = 64;

struct Frame {
  char bytes[kScreenRows * kScreenColumns * kMaxCellBytes + kFrameExtra];
  int length;
};
Frame frame;

void Put(std::string_view text) {
  std::memcpy(frame.bytes + frame.length, text.data(), text.size());
  frame.length += static_cast<int>(text.size());
}

void PutNumber(int n) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) frame.bytes[frame.length++] = digits[--count];
}

void PutCursor(int column, int row) {
  Put("\x1b[");
  PutNumber(row);
  Put(";");
  PutNumber(column);
  Put("H");
}

constexpr uint8_t kBlankAttr = 0x07;

void PutAttr(uint8_t attr) {
  const int fg = attr & 0x0F;
  Put("\x1b[0;");
  PutNumber((fg < 8 ? 30 : 90) + kPcAnsiColour[fg & 7]);
  Put(";");
  PutNumber(40 + kPcAnsiColour[(attr >> 4) & 7]);
  if (attr & 0x80) Put(";5");
  Put("m");
}

void PutGlyph(uint8_t byte) {
  const uint16_t code = Cp437ToUnicode(byte);
  char* out = frame.bytes + frame.length;
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    frame.length += 1;
  } else if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    frame.length += 2;
  } else {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    frame.length += 3;
  }
}

void WriteAll(int fd, const char* bytes, int length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing left to show on
    bytes += n;
    length -= static_cast<int>(n);
  }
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

class TerminalHost final : public ConsoleHost {
 public:
  void Show(const Screen& screen) override;
  int ReadByte(int timeout_ms) override;
  void KeyWait(bool waiting) override;
  void DiscardTypeAhead() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  void Restore() override;

 private:
  void Open();

  bool opened_ = false;
  int tty_ = -1;   // the controlling terminal, -1 when there is none
  int input_ = 0;  // where keys come from
  bool input_ended_ = false;
  termios saved_ = {};
  termios raw_ = {};
  Shown shown_ = {};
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
  tty_ = input_ = fd;
  raw_ = saved_;
  raw_.c_lflag &= ~(ECHO | ICANON);
  raw_.c_iflag &= ~ICRNL;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  tcsetattr(tty_, TCSANOW, &raw_);
}

void TerminalHost::Show(const Screen& screen) {
  if (!screen.touched) return;
  Open();
  if (tty_ < 0) return;

  int columns = kScreenColumns;
  int rows = kScreenRows;
  winsize size = {};
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    columns = std::min<int>(columns, size.ws_col);
    rows = std::min<int>(rows, size.ws_row);
  }

  frame.length = 0;
  const bool whole =
      !shown_.valid || columns != shown_.columns || rows != shown_.rows;
  int attr = -1;
  if (whole) {
    // Erased in the PC's light grey on black, blank cells of that colour
    // need no drawing of their own.
    PutAttr(kBlankAttr);
    Put("\x1b[H\x1b[2J");
    attr = kBlankAttr;
    std::memset(shown_.chars, ' ', sizeof shown_.chars);
    std::memset(shown_.attrs, kBlankAttr, sizeof shown_.attrs);
  }

  bool drew = false;
  int at_column = 0;  // where the terminal's cursor is, 0 when unknown
  int at_row = 0;
  for (int r = 0; r < rows; ++r) {
    if (std::memcmp(screen.chars[r], shown_.chars[r], columns) == 0 &&
        std::memcmp(screen.attrs[r], shown_.attrs[r], columns) == 0) {
      continue;
    }
    for (int c = 0; c < columns; ++c) {
      const uint8_t ch = screen.chars[r][c];
      const uint8_t at = screen.attrs[r][c];
      if (ch == shown_.chars[r][c] && at == shown_.attrs[r][c]) continue;
      if (!drew) {
        // The last cell must not scroll the terminal.
        Put("\x1b[?7l");
        drew = true;
      }
      if (at_row != r + 1 || at_column != c + 1) PutCursor(c + 1, r + 1);
      if (at != attr) PutAttr(at);
      PutGlyph(ch);
      attr = at;
      at_row = r + 1;
      at_column = c + 2;
      shown_.chars[r][c] = ch;
      shown_.attrs[r][c] = at;
    }
  }
  if (drew) Put("\x1b[0m\x1b[?7h");

  const int cursor_column = std::min(screen.column, columns);
  const int cursor_row = std::min(screen.row, rows);
  if (drew || whole || cursor_column != shown_.cursor_column ||
      cursor_row != shown_.cursor_row) {
    PutCursor(cursor_column, cursor_row);
  }
  if (whole || screen.cursor_visible != shown_.cursor_visible) {
    Put(screen.cursor_visible ? "\x1b[?25h" : "\x1b[?25l");
  }
  WriteAll(tty_, frame.bytes, frame.length);

  shown_.valid = true;
  shown_.columns = columns;
  shown_.rows = rows;
  shown_.cursor_column = cursor_column;
  shown_.cursor_row = cursor_row;
  shown_.cursor_visible = screen.cursor_visible;
}

int TerminalHost::ReadByte(int timeout_ms) {
  Open();
  if (input_ended_) return kEndOfInput;
  pollfd wait = {input_, POLLIN, 0};
  int result = kTimeout;  // also when a signal cut the wait short
  if (poll(&wait, 1, timeout_ms) > 0) {
    unsigned char byte;
    const ssize_t n = read(input_, &byte, 1);
    if (n == 1) {
      result = byte;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      input_ended_ = true;
      result = kEndOfInput;
    }
  }
  return result;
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
  tcsetattr(tty_, TCSANOW, &raw_);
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
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void TerminalHost::Restore() {
  if (tty_ < 0) return;
  if (shown_.valid) {
    frame.length = 0;
    Put("\x1b[?7h\x1b[0m\x1b[?25h");
    PutCursor(shown_.cursor_column, shown_.cursor_row);
    WriteAll(tty_, frame.bytes, frame.length);
  }
  tcsetattr(tty_, TCSADRAIN, &saved_);
}

constinit TerminalHost terminal_host;

}  // namespace

ConsoleHost& TerminalConsoleHost() { return terminal_host; }
