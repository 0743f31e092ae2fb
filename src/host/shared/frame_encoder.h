#ifndef NATALBOX_HOST_SHARED_FRAME_ENCODER_H_
#define NATALBOX_HOST_SHARED_FRAME_ENCODER_H_

// The screen model as ANSI bytes for a terminal: a frame sends only what
// changed since the one before, in the terminal's character set. The encoder
// runs when the program is built as well, for a frame that is the same on
// every run (PreparedFrame).

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "base/digits.h"
#include "base/screen.h"
#include "host/shared/charset.h"
#include "host/shared/cp437.h"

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
constexpr int EncodeFrame(FrameEncoder& encoder, const Screen& screen,
                          int columns, int rows, char* bytes);

// A frame for each character set and kind of erase, by Charset and then by
// erases_in_colour.
constexpr int kPreparedFrames = 3 * 2;
static_assert(static_cast<int>(Charset::kUtf8) == 0 &&
              static_cast<int>(Charset::kCp437) == 1 &&
              static_cast<int>(Charset::kAscii) == 2);

// The whole frame of one screen on a terminal of the PC's size, encoded when
// the program is built for each kind of terminal: kPreparedFrame below, for
// a screen that is the same on every run.
struct PreparedFrame {
  const Screen* screen;
  // The frames one after another, each up to its end: in one piece, which
  // leaves the loader one pointer to relocate rather than one a frame.
  const char* bytes;
  std::array<int, kPreparedFrames> ends;
};

// The frame for a terminal of `charset` and erase.
constexpr std::string_view PreparedBytes(const PreparedFrame& prepared,
                                         Charset charset,
                                         bool erases_in_colour) {
  const int n = static_cast<int>(charset) * 2 + (erases_in_colour ? 1 : 0);
  const int start = n == 0 ? 0 : prepared.ends[n - 1];
  return {prepared.bytes + start,
          static_cast<size_t>(prepared.ends[n] - start)};
}

// EncodeFrame's bytes, copied from `prepared` where they are the same: for a
// whole frame of its screen on 80 by 25 cells.
int EncodeFrame(FrameEncoder& encoder, const Screen& screen, int columns,
                int rows, const PreparedFrame& prepared, char* bytes);

// Puts in `bytes` (room for kMaxRestoreBytes) what gives the terminal back
// its autowrap, colours and cursor, the cursor where the last frame put it,
// and returns their count. Async-signal-safe.
int EncodeRestore(const Shown& shown, char* bytes);

// The encoder's workings, in the header so that it runs when the program is
// built; std::copy_n, std::fill_n and std::equal become memmove, memset and
// memcmp in the program.
namespace frame_encoder_internal {

// Glyph words and runs of eight cells go as they lie in memory.
static_assert(std::endian::native == std::endian::little);

// Bytes on their way to the terminal.
struct Out {
  char* bytes;
  int length;
};

[[gnu::always_inline]] constexpr void Put(Out& out, std::string_view text) {
  std::copy_n(text.data(), text.size(), out.bytes + out.length);
  out.length += static_cast<int>(text.size());
}

[[gnu::always_inline]] constexpr void PutNumber(Out& out, int n) {
  // Rows and columns: one or two digits.
  char* at = out.bytes + out.length;
  if (n < 10 && n >= 0) {
    at[0] = static_cast<char>('0' + n);
    out.length += 1;
  } else if (n < 100 && n >= 0) {
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
    out.length += 2;
  } else {
    out.length = static_cast<int>(WriteDigits(at, n) - out.bytes);
  }
}

[[gnu::always_inline]] constexpr void PutCursor(Out& out, int column, int row) {
  Put(out, "\x1b[");
  PutNumber(out, row);
  Put(out, ";");
  PutNumber(out, column);
  Put(out, "H");
}

constexpr uint8_t kBlankAttr = 0x07;

// ESC[0;3Xm or 9X for a bright one, 4Y for the back, ;5 for blinking: the
// sequence of each attribute, made when the program is built.
struct AttrSequence {
  char bytes[15];
  uint8_t length;
};

constexpr AttrSequence MakeAttrSequence(uint8_t attr) {
  AttrSequence s{{'\x1b', '[', '0', ';'}, 0};
  s.bytes[4] = (attr & 0x08) != 0 ? '9' : '3';
  s.bytes[5] = static_cast<char>('0' + kPcAnsiColour[attr & 7]);
  s.bytes[6] = ';';
  s.bytes[7] = '4';
  s.bytes[8] = static_cast<char>('0' + kPcAnsiColour[(attr >> 4) & 7]);
  int length = 9;
  if ((attr & 0x80) != 0) {
    s.bytes[length++] = ';';
    s.bytes[length++] = '5';
  }
  s.bytes[length++] = 'm';
  s.length = static_cast<uint8_t>(length);
  return s;
}

struct AttrSequences {
  AttrSequence of[256];
};

constexpr AttrSequences MakeAttrSequences() {
  AttrSequences table{};
  for (int attr = 0; attr < 256; ++attr)
    table.of[attr] = MakeAttrSequence(static_cast<uint8_t>(attr));
  return table;
}

inline constexpr AttrSequences kAttrSequences = MakeAttrSequences();

// The frame has room for all fifteen bytes of a sequence.
[[gnu::always_inline]] constexpr void PutAttr(Out& out, uint8_t attr) {
  const AttrSequence& s = kAttrSequences.of[attr];
  std::copy_n(s.bytes, sizeof s.bytes, out.bytes + out.length);
  out.length += s.length;
}

// The terminal's colour and cursor while a frame is made.
struct Pen {
  int attr;    // -1 when unknown
  int column;  // 0 when unknown
  int row;
  bool drew;  // a cell went out, and autowrap is off
};

// In the PC's light grey on black, so that blank cells of that colour need no
// drawing of their own where the erase paints in colour.
constexpr void PutErase(Out& out, Pen& pen, Shown& shown) {
  PutAttr(out, kBlankAttr);
  Put(out, "\x1b[H\x1b[2J");
  pen.attr = kBlankAttr;
  for (int r = 0; r < kScreenRows; ++r) {
    std::fill_n(shown.chars[r], kScreenColumns, kBlank);
    std::fill_n(shown.attrs[r], kScreenColumns, kBlankAttr);
  }
}

// Whether the frame sends every cell, whatever was shown before it.
constexpr bool WholeFrame(const Shown& shown, int columns, int rows) {
  return !shown.valid || columns != shown.columns || rows != shown.rows;
}

constexpr bool RowShown(const Screen& screen, const Shown& shown, int r,
                        int columns) {
  return std::equal(screen.chars[r], screen.chars[r] + columns,
                    shown.chars[r]) &&
         std::equal(screen.attrs[r], screen.attrs[r] + columns, shown.attrs[r]);
}

constexpr uint64_t Eight(const uint8_t* cells) {
  if (std::is_constant_evaluated()) {
    uint64_t word = 0;
    for (int i = 0; i < 8; ++i) word |= uint64_t{cells[i]} << (8 * i);
    return word;
  }
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

constexpr uint64_t kOnes = 0x0101010101010101u;

// Whether each of the eight bytes of `word` is other than 0.
constexpr bool NoZeroByte(uint64_t word) {
  return ((word - kOnes) & ~word & (kOnes << 7)) == 0;
}

// The cells of row `r` the terminal does not show, or all of them when what
// it shows is not `known`: each run of such cells after one cursor move, a
// colour given only where it changes, glyphs from the character set's table.
[[gnu::always_inline]] constexpr void PutRow(FrameEncoder& encoder,
                                             const uint32_t* glyphs,
                                             const Screen& screen, int r,
                                             int columns, bool known, Out& out,
                                             Pen& pen) {
  const uint8_t* chars = screen.chars[r];
  const uint8_t* attrs = screen.attrs[r];
  uint8_t* shown_chars = encoder.shown.chars[r];
  uint8_t* shown_attrs = encoder.shown.attrs[r];
  const auto shown = [&](int c) {
    return chars[c] == shown_chars[c] && attrs[c] == shown_attrs[c];
  };
  const auto none_shown = [&](int c) {
    return NoZeroByte((Eight(chars + c) ^ Eight(shown_chars + c)) |
                      (Eight(attrs + c) ^ Eight(shown_attrs + c)));
  };
  const auto put_glyph = [&](uint8_t byte) {
    const uint32_t glyph = glyphs[byte];
    const int length = static_cast<int>(glyph >> 24);
    if (std::is_constant_evaluated()) {
      for (int i = 0; i < length; ++i)
        out.bytes[out.length + i] = static_cast<char>(glyph >> (8 * i));
    } else {
      std::memcpy(out.bytes + out.length, &glyph, sizeof glyph);
    }
    out.length += length;
  };
  int c = 0;
  while (c < columns) {
    if (known) {
      // What the terminal already shows is passed eight cells at a time.
      while (c + 8 <= columns && Eight(chars + c) == Eight(shown_chars + c) &&
             Eight(attrs + c) == Eight(shown_attrs + c)) {
        c += 8;
      }
      while (c < columns && shown(c)) ++c;
      if (c == columns) break;
    }
    if (!pen.drew) {
      // The last cell must not scroll the terminal.
      Put(out, "\x1b[?7l");
      pen.drew = true;
    }
    if (pen.row != r + 1 || pen.column != c + 1) PutCursor(out, c + 1, r + 1);
    const int start = c;
    int attr = pen.attr;
    do {
      if (attrs[c] != attr) {
        attr = attrs[c];
        PutAttr(out, static_cast<uint8_t>(attr));
      } else if (c + 8 <= columns &&
                 Eight(attrs + c) == kOnes * static_cast<uint8_t>(attr) &&
                 (!known || none_shown(c))) {
        // Eight cells in the pen's colour, none of them shown: their glyphs.
        for (int i = 0; i < 8; ++i) put_glyph(chars[c + i]);
        c += 8;
        continue;
      }
      put_glyph(chars[c]);
      ++c;
    } while (c < columns && (!known || !shown(c)));
    pen.attr = attr;
    pen.row = r + 1;
    pen.column = c + 1;
    std::copy_n(chars + start, c - start, shown_chars + start);
    std::copy_n(attrs + start, c - start, shown_attrs + start);
  }
}

// The screen's cursor, within what the terminal holds, and its visibility.
constexpr void PutCursorState(const Screen& screen, int columns, int rows,
                              bool whole, const Pen& pen, Out& out,
                              Shown& shown) {
  const int cursor_column = std::min(screen.column, columns);
  const int cursor_row = std::min(screen.row, rows);
  if (pen.drew || whole || cursor_column != shown.cursor_column ||
      cursor_row != shown.cursor_row) {
    PutCursor(out, cursor_column, cursor_row);
  }
  if (whole || screen.cursor_visible != shown.cursor_visible) {
    Put(out, screen.cursor_visible ? "\x1b[?25h" : "\x1b[?25l");
  }
  shown.cursor_column = cursor_column;
  shown.cursor_row = cursor_row;
  shown.cursor_visible = screen.cursor_visible;
}

// A whole frame of `screen` on 80 by 25 cells, in room for any frame.
struct Whole {
  char bytes[kMaxFrameBytes];
  int length;
};

constexpr Whole EncodeWhole(const Screen& screen, Charset charset,
                            bool erases_in_colour) {
  Whole whole{};
  FrameEncoder encoder = {charset, erases_in_colour, {}};
  whole.length =
      EncodeFrame(encoder, screen, kScreenColumns, kScreenRows, whole.bytes);
  return whole;
}

}  // namespace frame_encoder_internal

constexpr int EncodeFrame(FrameEncoder& encoder, const Screen& screen,
                          int columns, int rows, char* bytes) {
  using namespace frame_encoder_internal;
  Out out = {bytes, 0};
  Shown& shown = encoder.shown;
  const bool whole = WholeFrame(shown, columns, rows);
  // After an erase that left the terminal's own colours, every cell is sent.
  const bool known = !whole || encoder.erases_in_colour;
  Pen pen = {-1, 0, 0, false};
  if (whole) PutErase(out, pen, shown);
  const uint32_t* glyphs = TerminalGlyphs(encoder.charset);
  for (int r = 0; r < rows; ++r) {
    if (known && RowShown(screen, shown, r, columns)) continue;
    PutRow(encoder, glyphs, screen, r, columns, known, out, pen);
  }
  if (pen.drew) Put(out, "\x1b[0m\x1b[?7h");
  PutCursorState(screen, columns, rows, whole, pen, out, shown);
  shown.columns = columns;
  shown.rows = rows;
  shown.valid = true;
  return out.length;
}

namespace frame_encoder_internal {

// Where each of the frames of a PreparedFrame ends in its bytes.
constexpr std::array<int, kPreparedFrames> PreparedEnds(const Screen& screen) {
  std::array<int, kPreparedFrames> ends{};
  int end = 0;
  for (int n = 0; n < kPreparedFrames; ++n) {
    end += EncodeWhole(screen, static_cast<Charset>(n / 2), n % 2 == 1).length;
    ends[n] = end;
  }
  return ends;
}

template <const Screen* kScreen>
inline constexpr std::array<int, kPreparedFrames> kPreparedEnds =
    PreparedEnds(*kScreen);

template <const Screen* kScreen>
inline constexpr auto kPreparedBytes = [] {
  std::array<char, kPreparedEnds<kScreen>.back()> bytes{};
  for (int n = 0, start = 0; n < kPreparedFrames; ++n) {
    const Whole whole =
        EncodeWhole(*kScreen, static_cast<Charset>(n / 2), n % 2 == 1);
    std::copy_n(whole.bytes, whole.length, bytes.begin() + start);
    start += whole.length;
  }
  return bytes;
}();

}  // namespace frame_encoder_internal

// The prepared frame of `*kScreen`, a screen made when the program is built.
template <const Screen* kScreen>
inline constexpr PreparedFrame kPreparedFrame = {
    kScreen, frame_encoder_internal::kPreparedBytes<kScreen>.data(),
    frame_encoder_internal::kPreparedEnds<kScreen>};

#endif  // NATALBOX_HOST_SHARED_FRAME_ENCODER_H_
