#ifndef NATALBOX_TESTS_E2E_VT_SCREEN_H_
#define NATALBOX_TESTS_E2E_VT_SCREEN_H_

// Terminal emulation: an 80x25 libvterm fed the program's bytes, and the
// screen it shows read back as plain data. Positions are 1-based, column
// first, as the program's screens address them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

// One character cell as read back from the terminal.
struct Cell {
  std::string text;  // the glyph as UTF-8; " " for an empty cell
  int fg;            // PC colour 0 to 15 (-1: not a palette colour)
  int bg;            // PC colour, 0 to 7 on the program's screens
  bool bold;         // bright intensity was asked for
  bool blink;
};

// The 80x25 screen at one moment, plain data.
struct ScreenImage {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Cell cells[kRows][kColumns];
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  int lines_scrolled = 0;  // rows pushed off the top since the start
  int bells = 0;           // BEL bytes the terminal acted on

  const Cell& At(int column, int row) const;
  // The row's glyphs as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // `count` cells from (column, row), blanks kept.
  std::string Text(int column, int row, int count) const;
  // Position of the first occurrence of a text within a row, scanning rows
  // top to bottom; nullopt when it is nowhere.
  struct Position {
    int column;
    int row;
  };
  std::optional<Position> Find(std::string_view utf8) const;
  bool Contains(std::string_view utf8) const { return Find(utf8).has_value(); }
  // All rows, numbered, for failure messages.
  std::string Dump() const;
};

// An 80x25 terminal that takes UTF-8 with ANSI sequences; ESC[s and ESC[u
// are carried out as save and restore, as ANSI.SYS does.
class VtScreen {
 public:
  // `answer` receives what the terminal sends back, such as a cursor
  // position report; without one the answers are dropped.
  explicit VtScreen(std::function<void(std::string_view)> answer = {});
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  // An ESC or ESC [ at the end of `bytes` waits for the next call.
  void Feed(std::string_view bytes);
  // Acts on what Feed held back.
  void Finish();
  ScreenImage Image() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Draws a CP437 byte stream in ANSI.SYS dialect (a bulletin file, the logo)
// on a fresh 80x25 terminal and reads it back. Control bytes reach the
// terminal as controls: libvterm takes LF without CR, and FF (12) as a line
// feed; 5, 2, 3 and 16 do nothing. ScreenImage::lines_scrolled tells whether
// the screen scrolled.
ScreenImage RenderStream(std::string_view cp437_bytes);

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_VT_SCREEN_H_
