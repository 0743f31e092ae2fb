#ifndef NATALBOX_BASE_SCREEN_H_
#define NATALBOX_BASE_SCREEN_H_

#include <algorithm>
#include <cstdint>

// The local 80 by 25 text screen as the program's screens address it.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

// The colours the program's screens use, numbers of the PC's palette.
namespace colour {
constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kLightRed = 12;
constexpr int kWhite = 15;
}  // namespace colour

// PC colour numbers run blue first, ANSI's red first; the table maps either
// order to the other.
constexpr uint8_t kPcAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Screen {
  uint8_t chars[kScreenRows][kScreenColumns];
  uint8_t attrs[kScreenRows][kScreenColumns];
  int column;  // 1 to 80
  int row;     // 1 to 25
  uint8_t current_attr;
  bool wrap;  // standard output's ANSI interpreter can turn wrapping off
  bool cursor_visible;
  bool touched;  // nothing is shown before the program first draws
};

constexpr uint8_t kBlank = 32;
// The host cannot tell the colours under the cursor: light grey on black.
constexpr uint8_t kStartAttr = colour::kLightGrey;

constexpr Screen StartScreen() {
  Screen screen{};
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      screen.chars[r][c] = kBlank;
      screen.attrs[r][c] = kStartAttr;
    }
  }
  screen.column = 1;
  screen.row = 1;
  screen.current_attr = kStartAttr;
  screen.wrap = true;
  screen.cursor_visible = true;
  screen.touched = false;
  return screen;
}

// Copied, not computed, where a run begins.
inline constexpr Screen kStartScreen = StartScreen();

// Pure screen rules, shared by the console and the ANSI interpreter; usable
// in constant expressions, so that a screen that is the same on every run
// can be drawn when the program is built.

// Every cell blank in the current colours, the cursor top left.
constexpr void ClearCells(Screen& screen) {
  for (int r = 0; r < kScreenRows; ++r) {
    std::fill_n(screen.chars[r], kScreenColumns, kBlank);
    std::fill_n(screen.attrs[r], kScreenColumns, screen.current_attr);
  }
  screen.column = 1;
  screen.row = 1;
  screen.touched = true;
}

constexpr void ScrollUp(Screen& screen) {
  for (int r = 0; r + 1 < kScreenRows; ++r) {
    std::copy_n(screen.chars[r + 1], kScreenColumns, screen.chars[r]);
    std::copy_n(screen.attrs[r + 1], kScreenColumns, screen.attrs[r]);
  }
  std::fill_n(screen.chars[kScreenRows - 1], kScreenColumns, kBlank);
  std::fill_n(screen.attrs[kScreenRows - 1], kScreenColumns,
              screen.current_attr);
  screen.touched = true;
}

constexpr void LineFeed(Screen& screen) {
  if (screen.row < kScreenRows) {
    ++screen.row;
  } else {
    ScrollUp(screen);
  }
}

// Writes, wraps and scrolls.
constexpr void StoreByte(Screen& screen, uint8_t byte) {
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

#endif  // NATALBOX_BASE_SCREEN_H_
