#include "host/frame_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "base/digits.h"
#include "host/cp437.h"

// Glyph words are written as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// Bytes on their way to the terminal.
struct Out {
  char* bytes;
  int length;
};

[[gnu::always_inline]] inline void Put(Out& out, std::string_view text) {
  std::memcpy(out.bytes + out.length, text.data(), text.size());
  out.length += static_cast<int>(text.size());
}

[[gnu::always_inline]] inline void PutNumber(Out& out, int n) {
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

[[gnu::always_inline]] inline void PutCursor(Out& out, int column, int row) {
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

constexpr AttrSequences kAttrSequences = MakeAttrSequences();

// The frame has room for all sixteen bytes of a sequence.
[[gnu::always_inline]] inline void PutAttr(Out& out, uint8_t attr) {
  const AttrSequence& s = kAttrSequences.of[attr];
  std::memcpy(out.bytes + out.length, s.bytes, sizeof s);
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
void PutErase(Out& out, Pen& pen, Shown& shown) {
  PutAttr(out, kBlankAttr);
  Put(out, "\x1b[H\x1b[2J");
  pen.attr = kBlankAttr;
  std::memset(shown.chars, kBlank, sizeof shown.chars);
  std::memset(shown.attrs, kBlankAttr, sizeof shown.attrs);
}

bool RowShown(const Screen& screen, const Shown& shown, int r, int columns) {
  return std::memcmp(screen.chars[r], shown.chars[r], columns) == 0 &&
         std::memcmp(screen.attrs[r], shown.attrs[r], columns) == 0;
}

inline uint64_t Eight(const uint8_t* cells) {
  uint64_t word;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

constexpr uint64_t kOnes = 0x0101010101010101u;

// Whether each of the eight bytes of `word` is other than 0.
inline bool NoZeroByte(uint64_t word) {
  return ((word - kOnes) & ~word & (kOnes << 7)) == 0;
}

// The cells of row `r` the terminal does not show, or all of them when what
// it shows is not `known`: each run of such cells after one cursor move, a
// colour given only where it changes, glyphs from the character set's table.
[[gnu::always_inline]] inline void PutRow(FrameEncoder& encoder,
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
    std::memcpy(out.bytes + out.length, &glyph, sizeof glyph);
    out.length += static_cast<int>(glyph >> 24);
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
    std::memcpy(shown_chars + start, chars + start, c - start);
    std::memcpy(shown_attrs + start, attrs + start, c - start);
  }
}

// The screen's cursor, within what the terminal holds, and its visibility.
void PutCursorState(const Screen& screen, int columns, int rows, bool whole,
                    const Pen& pen, Out& out, Shown& shown) {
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

}  // namespace

int EncodeFrame(FrameEncoder& encoder, const Screen& screen, int columns,
                int rows, char* bytes) {
  Out out = {bytes, 0};
  Shown& shown = encoder.shown;
  const bool whole =
      !shown.valid || columns != shown.columns || rows != shown.rows;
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

int EncodeRestore(const Shown& shown, char* bytes) {
  Out out = {bytes, 0};
  Put(out, "\x1b[?7h\x1b[0m\x1b[?25h");
  PutCursor(out, shown.cursor_column, shown.cursor_row);
  return out.length;
}
