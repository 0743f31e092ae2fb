/*
 * Draws text into the console's screen in memory and hands that screen to the host when the
 * program rings, pauses or waits for a key. Text writes and GetKey first look for a break, which
 * ends the program by throwing ProgramEnd; moving the cursor, setting colours and filling cells do
 * not. Colours stay in current_attr and apply to the cells written after them.
 */
#include "support/console.h"

#include <cstring>

#include "support/runtime_error.h"

namespace {

constexpr uint8_t kMarker = 254;

void WriteByte(Console& console, uint8_t byte) {
  Screen& s = console.screen;
  switch (byte) {
    case 7:
      Ring(console);
      return;
    case 8:
      if (s.column > 1) --s.column;
      return;
    case 13:
      s.column = 1;
      return;
    case 10:
      LineFeed(s);
      return;
    default:
      StoreByte(s, byte);
  }
}

// A key can wait in two places: with the host, or as the second byte of an extended key already
// read.
void DropTypeAhead(Console& console) {
  console.host.DiscardTypeAhead();
  console.pending_scan = 0;
}

// Writes through WriteByte, as ConsoleWrite would look for another break halfway through the
// ending.
[[noreturn]] void EndOnBreak(Console& console) {
  DropTypeAhead(console);
  for (uint8_t byte : {'^', 'C', '\r', '\n'}) WriteByte(console, byte);
  throw ProgramEnd::BreakKey();
}

// The break key takes effect here, between two console operations.
void CheckBreak(Console& console) {
  if (console.host.TakeBreak()) EndOnBreak(console);
}

}  // namespace

void ShowScreen(Console& console) { console.host.Show(console.screen); }

// The screen goes out first, so that text written before the BEL is visible when it sounds.
void Ring(Console& console) {
  ShowScreen(console);
  console.host.Bell();
}

void ClearScreen(Console& console) { ClearCells(console.screen); }

// A position outside the screen is ignored as a whole, not clamped: column 81 in row 5 changes
// neither coordinate.
void MoveCursor(Console& console, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  console.screen.column = column;
  console.screen.row = row;
}

int CursorColumn(const Console& console) { return console.screen.column; }
int CursorRow(const Console& console) { return console.screen.row; }

// Keeps the background. Colour 20 on attribute 0x17 gives 0x10 | 0x04 | 0x80 = 0x94.
void SetForeground(Console& console, int colour) {
  // The colour is a byte; 16 and above ask for blinking.
  const uint8_t c = static_cast<uint8_t>(colour);
  uint8_t& attr = console.screen.current_attr;
  attr = (attr & 0x70) | (c & 0x0F) | (c >= 16 ? 0x80 : 0);
}

void SetBackground(Console& console, int colour) {
  uint8_t& attr = console.screen.current_attr;
  attr = (attr & 0x8F) | ((colour & 0x07) << 4);
}

// The break is looked for once per call, so it cannot cut a text in half.
void ConsoleWrite(Console& console, std::string_view text) {
  CheckBreak(console);
  for (char byte : text) WriteByte(console, static_cast<uint8_t>(byte));
}

void ConsoleWrite(Console& console, char byte) {
  CheckBreak(console);
  WriteByte(console, static_cast<uint8_t>(byte));
}

void ConsoleEndLine(Console& console) {
  CheckBreak(console);
  WriteByte(console, 13);
  WriteByte(console, 10);
}

// Leaves the cursor alone, so the bottom right cell can be filled without scrolling, and control
// bytes are stored as characters.
void PutCell(Console& console, int column, int row, uint8_t byte) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  Screen& s = console.screen;
  s.chars[row - 1][column - 1] = byte;
  s.attrs[row - 1][column - 1] = s.current_attr;
  s.touched = true;
}

void FillScreen(Console& console, uint8_t byte) {
  Screen& s = console.screen;
  std::memset(s.chars, byte, sizeof s.chars);
  std::memset(s.attrs, s.current_attr, sizeof s.attrs);
  s.touched = true;
}

// An extended key takes two calls: the first returns 0, the next its low byte from pending_scan
// without waiting. A caller that gets 0 must call again, or the next read yields that byte as if
// it were a plain key.
uint8_t GetKey(Console& console) {
  CheckBreak(console);
  uint8_t key = console.pending_scan;
  console.pending_scan = 0;
  if (key == 0) {
    ConsoleHost& host = console.host;
    // The wait begins before the frame goes out, so that whoever sees the
    // frame may type Ctrl-C as a key.
    host.KeyWait(true);
    ShowScreen(console);
    const int read = host.ReadKey();
    CheckBreak(console);
    // With no one left to type, the end of input is the break key.
    if (read == pc_key::kNoKey) EndOnBreak(console);
    host.KeyWait(false);
    key = static_cast<uint8_t>(read);
    if (read >= pc_key::kExtended) {
      console.pending_scan = key;
      key = 0;
    }
  }
  CheckBreak(console);
  return key;
}

void SetCursorVisible(Console& console, bool visible) {
  console.screen.cursor_visible = visible;
}

void RepaintScreen(Console& console) { console.host.Repaint(); }

void IgnoreBreakKey(Console& console) { console.host.IgnoreBreak(); }

// Only the first tone after a ToneOff rings; a change of frequency in between is silent.
void ToneOn(Console& console, int frequency) {
  if (frequency <= 18) return;
  // A terminal has one sound: the bell marks the start of a tone.
  if (!console.speaker_on) Ring(console);
  console.speaker_on = true;
}

void ToneOff(Console& console) { console.speaker_on = false; }

void Pause(Console& console, int milliseconds) {
  ShowScreen(console);
  console.host.Sleep(milliseconds);
}

void StatusLine(Console& console, int row, const Str255& text,
                int marker_column, int text_column) {
  SetForeground(console, colour::kLightRed);
  MoveCursor(console, marker_column, row);
  ConsoleWrite(console, static_cast<char>(kMarker));
  ConsoleEndLine(console);
  // Needed because ending the line after the marker has moved the cursor to the next row.
  MoveCursor(console, text_column, row);
  SetForeground(console, colour::kWhite);
  ConsoleWrite(console, text);
  ConsoleEndLine(console);
}

// Rings once, as the second ToneOn finds the speaker already on; ToneOff lets the next beep ring
// again.
void ErrorBeep(Console& console) {
  ToneOn(console, 800);
  Pause(console, 150);
  ToneOn(console, 600);
  Pause(console, 100);
  ToneOff(console);
}
