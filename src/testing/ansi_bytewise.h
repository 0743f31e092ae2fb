#ifndef NATALBOX_TESTING_ANSI_BYTEWISE_H_
#define NATALBOX_TESTING_ANSI_BYTEWISE_H_

#include <cstdint>

#include "support/ansi.h"

// The interpreter fed one byte at a time: text and parameter digits here,
// every other byte through AnsiStep. AnsiFeedText must draw the same.
inline void AnsiFeed(AnsiState& ansi, Screen& screen, uint8_t byte) {
  if (ansi.state == AnsiState::kText) {
    if (byte >= 0x20 && screen.column < kScreenColumns) {
      screen.chars[screen.row - 1][screen.column - 1] = byte;
      screen.attrs[screen.row - 1][screen.column - 1] = ansi.attr;
      screen.touched = true;
      ++screen.column;
      return;
    }
  } else if (ansi.state == AnsiState::kControl &&
             static_cast<unsigned>(byte - '0') < 10) {
    int& p = ansi.params[ansi.count];
    p = p * 10 + (byte - '0');
    if (p > kAnsiMaxParamValue) p = kAnsiMaxParamValue;
    return;
  }
  AnsiStep(ansi, screen, byte);
}

#endif  // NATALBOX_TESTING_ANSI_BYTEWISE_H_
