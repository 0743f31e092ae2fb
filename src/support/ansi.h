#ifndef NATALBOX_SUPPORT_ANSI_H_
#define NATALBOX_SUPPORT_ANSI_H_

#include <cstdint>

#include "support/screen.h"

// An ANSI.SYS-style interpreter that draws a byte stream onto the screen:
// cursor moves, erase, SGR colours, save and restore, wrap on and off.
struct AnsiState {
  int state = 0;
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

void AnsiFeed(AnsiState& ansi, Screen& screen, uint8_t byte);

#endif  // NATALBOX_SUPPORT_ANSI_H_
