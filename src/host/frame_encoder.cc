#include "host/frame_encoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/digits.h"
#include "host/cp437.h"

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

// ESC[0;3Xm or 9X for a bright one, 4Y for the back, ;5 for blinking.
[[gnu::always_inline]] inline void PutAttr(Out& out, uint8_t attr) {
  char* at = out.bytes + out.length;
  std::memcpy(at, "\x1b[0;", 4);
  at[4] = (attr & 0x08) != 0 ? '9' : '3';
  at[5] = static_cast<char>('0' + kPcAnsiColour[attr & 7]);
  at[6] = ';';
  at[7] = '4';
  at[8] = static_cast<char>('0' + kPcAnsiColour[(attr >> 4) & 7]);
  int length = 9;
  if ((attr & 0x80) != 0) {
    at[length++] = ';';
    at[length++] = '5';
  }
  at[length++] = 'm';
  out.length += length;
}

void MakeUtf8(uint16_t code, Glyph& glyph) {
  if (code < 0x80) {
    glyph.bytes[0] = static_cast<char>(code);
    glyph.length = 1;
  } else if (code < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    glyph.length = 3;
  }
}

void MakeGlyph(Charset charset, uint8_t byte, Glyph& glyph) {
  glyph.length = 1;
  switch (charset) {
    case Charset::kUtf8:
      MakeUtf8(Cp437ToUnicode(byte), glyph);
      return;
    case Charset::kCp437:
      // The bytes a terminal would act on as C0 or C1 controls.
      if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) break;
      glyph.bytes[0] = static_cast<char>(byte);
      return;
    case Charset::kAscii:
      break;
  }
  glyph.bytes[0] = Cp437ToAscii(byte);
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

// The cells of row `r` the terminal does not show, or all of them when what
// it shows is not `known`.
[[gnu::always_inline]] inline void PutRow(FrameEncoder& encoder,
                                          const Screen& screen, int r,
                                          int columns, bool known, Out& out,
                                          Pen& pen) {
  const uint8_t* chars = screen.chars[r];
  const uint8_t* attrs = screen.attrs[r];
  uint8_t* shown_chars = encoder.shown.chars[r];
  uint8_t* shown_attrs = encoder.shown.attrs[r];
  for (int c = 0; c < columns; ++c) {
    const uint8_t ch = chars[c];
    const uint8_t at = attrs[c];
    if (known && ch == shown_chars[c] && at == shown_attrs[c]) {
      // A run the terminal already shows is passed eight cells at a time.
      while (c + 9 <= columns &&
             std::memcmp(chars + c + 1, shown_chars + c + 1, 8) == 0 &&
             std::memcmp(attrs + c + 1, shown_attrs + c + 1, 8) == 0) {
        c += 8;
      }
      continue;
    }
    if (!pen.drew) {
      // The last cell must not scroll the terminal.
      Put(out, "\x1b[?7l");
      pen.drew = true;
    }
    if (pen.row != r + 1 || pen.column != c + 1) PutCursor(out, c + 1, r + 1);
    if (at != pen.attr) PutAttr(out, at);
    Glyph& glyph = encoder.glyphs[ch];
    if (glyph.length == 0) MakeGlyph(encoder.charset, ch, glyph);
    // The frame has room for three bytes of every glyph.
    std::memcpy(out.bytes + out.length, glyph.bytes, sizeof glyph.bytes);
    out.length += glyph.length;
    pen.attr = at;
    pen.row = r + 1;
    pen.column = c + 2;
    shown_chars[c] = ch;
    shown_attrs[c] = at;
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
  for (int r = 0; r < rows; ++r) {
    if (known && RowShown(screen, shown, r, columns)) continue;
    PutRow(encoder, screen, r, columns, known, out, pen);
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
