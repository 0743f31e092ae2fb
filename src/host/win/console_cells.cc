/*
 * Translates the screen model's characters and attributes into the caller's array, which must hold
 * columns times rows cells.
 */
#include "host/win/console_cells.h"

#include "host/shared/cp437.h"

void ScreenCells(const Screen& screen, int columns, int rows,
                 CHAR_INFO* cells) {
  constexpr uint8_t kBlink = 0x80;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      CHAR_INFO& cell = cells[r * columns + c];
      cell.Char.UnicodeChar = Cp437ToUnicode(screen.chars[r][c]);
      // Left set, this bit would mean a bright background to the console: 0x9F becomes 0x1F.
      cell.Attributes = screen.attrs[r][c] & ~kBlink;
    }
  }
}
