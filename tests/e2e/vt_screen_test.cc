// The harness's own read-back, checked on streams whose screens are known,
// so that a fault in the screen tests is not the harness's.

#include "vt_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/cp437.h"

namespace e2e {
namespace {

TEST(Cp437Test, ControlsStayAndEveryGlyphMapsBackToItsByte) {
  const struct {
    char byte;
    const char* utf8;
  } kCases[] = {
      {'\x01', "\x01"}, {'\x1b', "\x1b"}, {'\x7f', "⌂"}, {'\x9e', "₧"},
      {'\xe1', "ß"},    {'\xf9', "∙"},    {'\xfa', "·"}, {'\xff', "\u00a0"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, c.byte)), c.utf8)
        << static_cast<int>(static_cast<unsigned char>(c.byte));
  }
  std::string bytes;
  // Appending one char at a time keeps the zero byte, at which a C string would end. With all 256
  // bytes in one string, two bytes sharing a glyph could not both come back.
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(bytes)), bytes);
}

TEST(RenderStreamTest, MapsAnsiColoursToPcNumbersWithBoldAsBright) {
  struct Case {
    const char* sgr;
    int fg;
    int bg;
  };
  const Case kCases[] = {
      {"\x1b[0m", 7, 0},          {"\x1b[0;31m", 4, 0},
      {"\x1b[0;1;34m", 9, 0},     {"\x1b[0;34;44m", 1, 1},
      {"\x1b[0;1;37;44m", 15, 1}, {"\x1b[0;33;46m", 6, 3},
      {"\x1b[0;1m", 15, 0},       {"\x1b[0;1;35m", 13, 0},
  };
  for (const Case& c : kCases) {
    ScreenImage screen = RenderStream(std::string(c.sgr) + "X");
    // Index 1 skips the ESC, so a failure message prints the sequence as text instead of colouring
    // the console.
    EXPECT_EQ(screen.At(1, 1).fg, c.fg) << &c.sgr[1];
    EXPECT_EQ(screen.At(1, 1).bg, c.bg) << &c.sgr[1];
  }
}

TEST(RenderStreamTest, TranslatesCp437AndCarriesOutSaveAndRestore) {
  // \xdb full block, \xc4 horizontal line; ESC[u puts "B" where ESC[s was.
  ScreenImage screen = RenderStream("\xdb\xc4\x1b[sA\r\n\x1b[uB\x1b[5;10H\xfe");
  // The save happens at column 3, after two glyphs. "A" lands there, and after the restore "B"
  // overwrites it, which also leaves row 2 empty.
  EXPECT_EQ(screen.Row(1), "█─B");
  EXPECT_EQ(screen.Row(2), "");
  EXPECT_EQ(screen.Text(10, 5, 1), "■");
  EXPECT_EQ(screen.cursor_column, 11);
  EXPECT_EQ(screen.cursor_row, 5);
  EXPECT_EQ(screen.lines_scrolled, 0);
  // ASSERT ends the test here, because the next line dereferences the optional.
  ASSERT_TRUE(screen.Find("─B"));
  EXPECT_EQ(screen.Find("─B")->column, 2);
}

TEST(RenderStreamTest, ReportsScrollingAndBells) {
  std::string rows;
  for (int i = 1; i <= 25; ++i) rows += "row " + std::to_string(i) + "\r\n";
  ScreenImage screen = RenderStream(rows + "\a\a");
  // The first 24 line feeds move the cursor from row 1 to row 25; the 25th scrolls once and pushes
  // "row 1" off.
  EXPECT_EQ(screen.lines_scrolled, 1);
  EXPECT_EQ(screen.Row(1), "row 2");
  EXPECT_EQ(screen.bells, 2);
  // Text on the bottom row without a line feed after it must not scroll.
  EXPECT_EQ(RenderStream("\x1b[25;1Hlast").lines_scrolled, 0);
}

}  // namespace
}  // namespace e2e
