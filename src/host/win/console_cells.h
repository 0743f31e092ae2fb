#ifndef NATALBOX_HOST_WIN_CONSOLE_CELLS_H_
#define NATALBOX_HOST_WIN_CONSOLE_CELLS_H_

#include <windows.h>

#include "base/screen.h"

// The console's cells, row by row, for the top left `columns` by `rows` of
// the screen: each byte's CP437 glyph, control bytes included, whatever the
// console's code page, and the DOS attribute, whose bits the console's
// share. The console cannot blink: blinking text shows steady, on its own
// background.
void ScreenCells(const Screen& screen, int columns, int rows, CHAR_INFO* cells);

#endif  // NATALBOX_HOST_WIN_CONSOLE_CELLS_H_
