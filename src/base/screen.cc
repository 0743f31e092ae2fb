/*
 * Draws bytes at the cursor and moves it on: after column 80 it goes to column 1 of the next row,
 * and on row 25 the screen scrolls instead.
 */
#include "base/screen.h"

#include <cstring>

void StoreByte(Screen& screen, uint8_t byte) {
  screen.chars[screen.row - 1][screen.column - 1] = byte;
  screen.attrs[screen.row - 1][screen.column - 1] = screen.current_attr;
  screen.touched = true;
  if (screen.column < kScreenColumns) {
    ++screen.column;
    return;
  }
  screen.column = 1;
  LineFeed(screen);
}

void LineFeed(Screen& screen) {
  if (screen.row < kScreenRows) {
    ++screen.row;
  } else {
    ScrollUp(screen);
  }
}

void ScrollUp(Screen& screen) {
  constexpr int kMoved = (kScreenRows - 1) * kScreenColumns;
  // The ranges overlap, hence memmove: rows 2 to 25, 24 * 80 = 1920 bytes, go up one row.
  std::memmove(screen.chars[0], screen.chars[1], kMoved);
  std::memmove(screen.attrs[0], screen.attrs[1], kMoved);
  std::memset(screen.chars[kScreenRows - 1], kBlank, kScreenColumns);
  std::memset(screen.attrs[kScreenRows - 1], screen.current_attr,
              kScreenColumns);
  screen.touched = true;
}
