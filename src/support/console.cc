#include "support/console.h"

#include <cstring>

#include "support/host/console_host.h"
#include "support/host/key_decoder.h"
#include "support/program.h"

namespace {

constexpr uint8_t kBlank = 32;
// The host cannot tell the colours under the cursor: light grey on black.
constexpr uint8_t kStartAttr = 7;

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

constinit Screen the_screen = StartScreen();

// Decoded key values not yet returned; after a 0 comes the pending scan code.
constinit KeyDecoder decoder = {};
uint8_t keys[kMaxKeyValues];
int key_count = 0;
int key_next = 0;

bool speaker_on = false;

void Ring() {
  Host().Show(the_screen);
  Host().Bell();
}

void WriteByte(uint8_t byte) {
  Screen& s = the_screen;
  switch (byte) {
    case 7:
      Ring();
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

void DropTypeAhead() {
  Host().DiscardTypeAhead();
  decoder = KeyDecoder{};
  key_count = key_next = 0;
}

// The break key takes effect here, between two console operations.
void CheckBreak() {
  if (!TakeBreak()) return;
  DropTypeAhead();
  for (uint8_t byte : {'^', 'C', '\r', '\n'}) WriteByte(byte);
  EndProgram(255);
}

}  // namespace

Screen& TheScreen() { return the_screen; }

void ResetScreen() {
  the_screen = StartScreen();
  decoder = KeyDecoder{};
  key_count = key_next = 0;
  speaker_on = false;
}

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
  std::memmove(screen.chars[0], screen.chars[1], kMoved);
  std::memmove(screen.attrs[0], screen.attrs[1], kMoved);
  std::memset(screen.chars[kScreenRows - 1], kBlank, kScreenColumns);
  std::memset(screen.attrs[kScreenRows - 1], screen.current_attr,
              kScreenColumns);
  screen.touched = true;
}

void ClearScreen() {
  Screen& s = the_screen;
  std::memset(s.chars, kBlank, sizeof s.chars);
  std::memset(s.attrs, s.current_attr, sizeof s.attrs);
  s.column = 1;
  s.row = 1;
  s.touched = true;
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  the_screen.column = column;
  the_screen.row = row;
}

int CursorColumn() { return the_screen.column; }
int CursorRow() { return the_screen.row; }

void SetForeground(int colour) {
  // The colour is a byte; 16 and above ask for blinking.
  const uint8_t c = static_cast<uint8_t>(colour);
  uint8_t& attr = the_screen.current_attr;
  attr = (attr & 0x70) | (c & 0x0F) | (c >= 16 ? 0x80 : 0);
}

void SetBackground(int colour) {
  uint8_t& attr = the_screen.current_attr;
  attr = (attr & 0x8F) | ((colour & 0x07) << 4);
}

void ConsoleWrite(std::string_view text) {
  CheckBreak();
  for (char byte : text) WriteByte(static_cast<uint8_t>(byte));
}

void ConsoleWrite(char byte) {
  CheckBreak();
  WriteByte(static_cast<uint8_t>(byte));
}

void ConsoleEndLine() {
  CheckBreak();
  WriteByte(13);
  WriteByte(10);
}

void PutCell(int column, int row, uint8_t byte) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) {
    return;
  }
  the_screen.chars[row - 1][column - 1] = byte;
  the_screen.attrs[row - 1][column - 1] = the_screen.current_attr;
  the_screen.touched = true;
}

uint8_t GetKey() {
  CheckBreak();
  if (key_next == key_count) {
    // The wait begins before the frame goes out, so that whoever sees the
    // frame may type Ctrl-C as a key.
    Host().KeyWait(true);
    Host().Show(the_screen);
    key_count = key_next = 0;
    while (key_count == 0) {
      // A held Esc is a key of its own once the input goes quiet.
      constexpr int kQuietMs = 100;
      constexpr int kForever = -1;
      const int byte =
          Host().ReadByte(KeyDecoderPending(decoder) ? kQuietMs : kForever);
      // With no one left to type, the end of input is the break key; an
      // Esc typed last is still a key, as the input can only stay quiet.
      const bool ended = byte == ConsoleHost::kEndOfInput;
      if (ended && !KeyDecoderPending(decoder)) NoteBreak();
      CheckBreak();
      if (byte == ConsoleHost::kTimeout || ended) {
        if (KeyDecoderPending(decoder)) {
          key_count = FlushKeyDecoder(decoder, keys);
        }
      } else {
        key_count = FeedKeyByte(decoder, static_cast<uint8_t>(byte), keys);
      }
    }
    Host().KeyWait(false);
  }
  const uint8_t key = keys[key_next++];
  CheckBreak();
  return key;
}

void SetCursorVisible(bool visible) { the_screen.cursor_visible = visible; }

void RepaintScreen() { Host().Repaint(); }

void ToneOn(int frequency) {
  if (frequency <= 18) return;
  // A terminal has one sound: the bell marks the start of a tone.
  if (!speaker_on) Ring();
  speaker_on = true;
}

void ToneOff() { speaker_on = false; }

void Pause(int milliseconds) {
  Host().Show(the_screen);
  Host().Sleep(milliseconds);
}

void StatusLine(int row, const Str255& text) {
  SetForeground(12);
  MoveCursor(3, row);
  ConsoleWrite(static_cast<char>(254));
  ConsoleEndLine();
  MoveCursor(5, row);
  SetForeground(15);
  ConsoleWrite(text);
  ConsoleEndLine();
}

void ErrorBeep() {
  ToneOn(800);
  Pause(150);
  ToneOn(600);
  Pause(100);
  ToneOff();
}
