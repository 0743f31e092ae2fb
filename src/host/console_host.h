#ifndef NATALBOX_HOST_CONSOLE_HOST_H_
#define NATALBOX_HOST_CONSOLE_HOST_H_

#include <string_view>

#include "base/pc_keys.h"  // IWYU pragma: export
#include "base/screen.h"

// What the console needs of the host: a display, a key source with its
// break key, a speaker and a clock to wait on. The terminal is the real one;
// tests script it. Whatever a host's keyboard sends (a terminal's escape
// sequences, a console's key events) it turns into keys itself, so the
// console above sees only the keys of pc_keys.h.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // Brings the display up to date with the screen.
  virtual void Show(const Screen& screen) = 0;
  // The next Show sends every cell, so that whatever else wrote on the
  // display is gone; a display that only the program writes needs nothing.
  virtual void Repaint() {}
  // Waits for the next key: a character's byte or pc_key::Extended(scan).
  // pc_key::kNoKey when the break key cut the wait short (TakeBreak then
  // tells) or no key will ever come.
  virtual int ReadKey() = 0;
  // Brackets GetKey's wait, during which the break key is an ordinary key;
  // a host without a terminal's line discipline has nothing to switch.
  virtual void KeyWait(bool /*waiting*/) {}
  // Drops every key typed and not yet read.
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
