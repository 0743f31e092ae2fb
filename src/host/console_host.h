#ifndef NATALBOX_HOST_CONSOLE_HOST_H_
#define NATALBOX_HOST_CONSOLE_HOST_H_

#include <string_view>

#include "base/screen.h"

// What the console needs of the host: a display, a key source with its
// break key, a speaker and a clock to wait on. The terminal is the real one;
// tests script it.
class ConsoleHost {
 public:
  static constexpr int kTimeout = -1;
  static constexpr int kEndOfInput = -2;

  virtual ~ConsoleHost() = default;
  // Brings the display up to date with the screen.
  virtual void Show(const Screen& screen) = 0;
  // The next Show sends every cell, so that whatever else wrote on the
  // display is gone; a display that only the program writes needs nothing.
  virtual void Repaint() {}
  // One input byte, kTimeout after `timeout_ms` (negative: wait for ever),
  // or kEndOfInput.
  virtual int ReadByte(int timeout_ms) = 0;
  // Brackets GetKey's wait, during which the break key is an ordinary key;
  // a host without a terminal's line discipline has nothing to switch.
  virtual void KeyWait(bool /*waiting*/) {}
  virtual void DiscardTypeAhead() = 0;
  virtual void Bell() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // Whether the break key was pressed since the last call.
  virtual bool TakeBreak() = 0;
  // From here on the break key is ignored, one already pending included.
  virtual void IgnoreBreak() = 0;
  // Puts the user's terminal back as it was; the screen stays visible.
  virtual void Restore() = 0;
  // A message the screen shows, as one line where no display shows the
  // screen (standard error); nothing where one does.
  virtual void SayOffScreen(std::string_view line) = 0;
};

// The console on the process's controlling terminal.
ConsoleHost& TerminalConsoleHost();

#endif  // NATALBOX_HOST_CONSOLE_HOST_H_
