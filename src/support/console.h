#ifndef NATALBOX_SUPPORT_CONSOLE_H_
#define NATALBOX_SUPPORT_CONSOLE_H_

#include <cstdint>
#include <string_view>

#include "base/screen.h"
#include "base/str255.h"
#include "host/console_host.h"

// The local screen, keyboard and speaker of one run.
struct Console {
  ConsoleHost& host;
  Screen screen = kStartScreen;
  // The scan code GetKey returns next, after the 0 of a key without a
  // character; 0 when none.
  uint8_t pending_scan = 0;
  bool speaker_on = false;
};

void ClearScreen(Console& console);
void MoveCursor(Console& console, int column, int row);
int CursorColumn(const Console& console);
int CursorRow(const Console& console);
void SetForeground(Console& console, int colour);
void SetBackground(Console& console, int colour);
void ConsoleWrite(Console& console, std::string_view text);
inline void ConsoleWrite(Console& console, const Str255& text) {
  ConsoleWrite(console, text.view());
}
// A literal would convert to both of the above.
inline void ConsoleWrite(Console& console, const char* text) {
  ConsoleWrite(console, std::string_view(text));
}
void ConsoleWrite(Console& console, char byte);
void ConsoleEndLine(Console& console);
// Stores one cell without moving the cursor, so the last cell of the screen
// can be filled without a scroll.
void PutCell(Console& console, int column, int row, uint8_t byte);
// Every cell `byte` in the current colour, the cursor left where it is.
void FillScreen(Console& console, uint8_t byte);
// Waits for a key: a character, or 0 and then the PC scan code.
uint8_t GetKey(Console& console);
void SetCursorVisible(Console& console, bool visible);
// Brings the host's display up to date with the screen.
void ShowScreen(Console& console);
// The next showing of the screen sends every cell again, wiping whatever
// another program wrote on the display.
void RepaintScreen(Console& console);
// From here on the break key is ignored, one already pending included.
void IgnoreBreakKey(Console& console);
// Rings the host's bell, with the screen shown as it stands.
void Ring(Console& console);

void ToneOn(Console& console, int frequency);
void ToneOff(Console& console);
void Pause(Console& console, int milliseconds);

// A marked row: a light red 254 at `marker_column`, white text from
// `text_column`.
void StatusLine(Console& console, int row, const Str255& text,
                int marker_column = 3, int text_column = 5);
void ErrorBeep(Console& console);

#endif  // NATALBOX_SUPPORT_CONSOLE_H_
