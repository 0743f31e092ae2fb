#ifndef NATALBOX_SUPPORT_CONSOLE_H_
#define NATALBOX_SUPPORT_CONSOLE_H_

#include <cstdint>
#include <string_view>

#include "support/str255.h"

// The local 80 by 25 text screen as the program's screens address it.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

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

// The one screen of the process; tests read it back.
Screen& TheScreen();
// Back to the state at program start (tests).
void ResetScreen();

void ClearScreen();
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetForeground(int colour);
void SetBackground(int colour);
void ConsoleWrite(std::string_view text);
inline void ConsoleWrite(const Str255& text) { ConsoleWrite(text.view()); }
// A literal would convert to both of the above.
inline void ConsoleWrite(const char* text) {
  ConsoleWrite(std::string_view(text));
}
void ConsoleWrite(char byte);
void ConsoleEndLine();
// Stores one cell without moving the cursor, so the last cell of the screen
// can be filled without a scroll.
void PutCell(int column, int row, uint8_t byte);
// Waits for a key: a character, or 0 and then the PC scan code.
uint8_t GetKey();
void SetCursorVisible(bool visible);
// The next showing of the screen sends every cell again, wiping whatever
// another program wrote on the display.
void RepaintScreen();

void ToneOn(int frequency);
void ToneOff();
void Pause(int milliseconds);

// A marked row: a light red 254 at column 3, white text from column 5.
void StatusLine(int row, const Str255& text);
void ErrorBeep();

// Pure screen rules, shared by the console and the ANSI interpreter.
void StoreByte(Screen& screen, uint8_t byte);  // write, wrap and scroll
void LineFeed(Screen& screen);
void ScrollUp(Screen& screen);

#endif  // NATALBOX_SUPPORT_CONSOLE_H_
