#ifndef NATALBOX_HOST_FRAME_ENCODER_H_
#define NATALBOX_HOST_FRAME_ENCODER_H_

// The screen model as ANSI bytes for a terminal: a frame sends only what
// changed since the one before, in the terminal's character set.

#include <cstdint>

#include "base/screen.h"
#include "host/charset.h"

// What the terminal shows now, so that a frame sends only the changes.
struct Shown {
  bool valid;   // false: unknown, and the next frame is whole
  int columns;  // the part of the screen the terminal can hold
  int rows;
  uint8_t chars[kScreenRows][kScreenColumns];
  uint8_t attrs[kScreenRows][kScreenColumns];
  int cursor_column;
  int cursor_row;
  bool cursor_visible;
};

// The longest a cell can take: a cursor move, a colour change and a glyph.
constexpr int kMaxCellBytes =
    sizeof "\x1b[25;80H" + sizeof "\x1b[0;97;47;5m" + 3;
// A glyph goes out as a word of four bytes, the last one written over.
constexpr int kMaxFrameBytes =
    kScreenRows * kScreenColumns * kMaxCellBytes + 64;
constexpr int kMaxRestoreBytes = 32;

// One terminal's frames: how it shows glyphs and erases, and what it shows.
struct FrameEncoder {
  Charset charset = Charset::kAscii;
  // The terminal's erase paints in the current background colour (terminfo's
  // bce); on any other the blank cells of a whole frame are drawn one by one.
  bool erases_in_colour = false;
  Shown shown = {};
};

// Puts in `bytes` (room for kMaxFrameBytes) what turns the terminal from
// what is shown into the top left `columns` by `rows` cells of `screen`, and
// returns their count. What is shown is then that screen: a frame that does
// not all reach the terminal must leave `shown.valid` false.
int EncodeFrame(FrameEncoder& encoder, const Screen& screen, int columns,
                int rows, char* bytes);

// Puts in `bytes` (room for kMaxRestoreBytes) what gives the terminal back
// its autowrap, colours and cursor, the cursor where the last frame put it,
// and returns their count. Async-signal-safe.
int EncodeRestore(const Shown& shown, char* bytes);

#endif  // NATALBOX_HOST_FRAME_ENCODER_H_
