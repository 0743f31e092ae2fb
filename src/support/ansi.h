#ifndef NATALBOX_SUPPORT_ANSI_H_
#define NATALBOX_SUPPORT_ANSI_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/screen.h"

// Larger parameters count as this.
constexpr int kAnsiMaxParamValue = 9999;

// An ANSI.SYS-style interpreter that draws a byte stream onto the screen:
// cursor moves, erase, SGR colours, save and restore, wrap on and off.
struct AnsiState {
  static constexpr int kText = 0;
  static constexpr int kEscape = 1;
  static constexpr int kControl = 2;
  int state = kText;
  int params[16] = {};
  int count = 0;
  bool private_mode = false;
  int saved_column = 1;
  int saved_row = 1;
  // Its own colours, as the console's CurrentAttr changes only through
  // SetForeground and SetBackground.
  uint8_t attr = colour::kLightGrey;
  bool bell = false;  // a BEL passed; the writer rings and clears it
};

// Every byte that is not plain text short of the last column or a digit of a
// control sequence.
void AnsiStep(AnsiState& ansi, Screen& screen, uint8_t byte);

// Draws a run of bytes, up to and including a BEL that sets the bell;
// returns how many bytes it took.
size_t AnsiFeedText(AnsiState& ansi, Screen& screen, std::string_view bytes);

#endif  // NATALBOX_SUPPORT_ANSI_H_
