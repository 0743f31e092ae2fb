/*
 * Checks the conversion on plain arrays, without opening a console: glyphs, attributes, and how
 * rows are packed at full and reduced width.
 */
#include "host/win/console_cells.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenCellsTest, GlyphsAndAttributesOfTheShownPart) {
  Screen screen = kStartScreen;
  screen.chars[0][0] = 1;     // a control byte has its glyph
  screen.chars[0][1] = 0xC9;  // a box corner
  screen.chars[0][2] = 'A';
  screen.attrs[0][2] = 0x1F;  // white on blue
  screen.chars[1][0] = 0xFE;
  screen.attrs[1][0] = 0x8C;  // blinking light red
  screen.chars[1][79] = 0xB0;
  CHAR_INFO cells[2 * 80];
  ScreenCells(screen, 80, 2, cells);
  EXPECT_EQ(cells[0].Char.UnicodeChar, 0x263A);
  EXPECT_EQ(cells[1].Char.UnicodeChar, 0x2554);
  EXPECT_EQ(cells[2].Char.UnicodeChar, L'A');
  EXPECT_EQ(cells[2].Attributes, FOREGROUND_RED | FOREGROUND_GREEN |
                                     FOREGROUND_BLUE | FOREGROUND_INTENSITY |
                                     BACKGROUND_BLUE);
  // A cell the test leaves alone shows kStartScreen's blank.
  EXPECT_EQ(cells[3].Char.UnicodeChar, L' ');
  EXPECT_EQ(cells[3].Attributes, kStartAttr);
  EXPECT_EQ(cells[80].Char.UnicodeChar, 0x25A0);
  // 0x8C less its blink bit is 0x0C: red and intensity, no background bit.
  EXPECT_EQ(cells[80].Attributes, FOREGROUND_RED | FOREGROUND_INTENSITY);
  // Row 1, column 79 lands at 1 * 80 + 79 = 159, the last cell.
  EXPECT_EQ(cells[159].Char.UnicodeChar, 0x2591);
}

TEST(ScreenCellsTest, AWindowNarrowerThanTheScreenTakesItsLeftPart) {
  Screen screen = kStartScreen;
  screen.chars[0][9] = 'x';
  screen.chars[1][0] = 'y';
  CHAR_INFO cells[3 * 10];
  ScreenCells(screen, 10, 3, cells);
  EXPECT_EQ(cells[9].Char.UnicodeChar, L'x');
  // Rows are 10 cells here, so row 1 starts at index 10, not 80.
  EXPECT_EQ(cells[10].Char.UnicodeChar, L'y');
}

}  // namespace
