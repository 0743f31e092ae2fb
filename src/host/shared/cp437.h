#ifndef NATALBOX_HOST_SHARED_CP437_H_
#define NATALBOX_HOST_SHARED_CP437_H_

#include <cstdint>

#include "host/shared/charset.h"

// The tables below are made when the program is built, and are read there
// too, where a frame is encoded ahead of time.
namespace cp437_internal {

// Byte 0 is a blank cell on a PC; 255 is the non-breaking blank.
inline constexpr uint16_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// Bytes 176 to 223, sixteen to a line: shades, box lines, corners, blocks.
inline constexpr char kBoxStandIns[] =
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####";
static_assert(sizeof kBoxStandIns == 224 - 176 + 1);

constexpr char AsciiStandIn(uint8_t byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  if (byte >= 176 && byte < 224) return kBoxStandIns[byte - 176];
  switch (byte) {
    case 0:  // blank cells
    case 255:
      return ' ';
    case 254:  // the small square of the status rows
      return '#';
  }
  return '?';
}

constexpr uint32_t Word(uint32_t length, uint32_t b0, uint32_t b1 = 0,
                        uint32_t b2 = 0) {
  return length << 24 | b2 << 16 | b1 << 8 | b0;
}

constexpr uint32_t Utf8Glyph(uint16_t code) {
  if (code < 0x80) return Word(1, code);
  if (code < 0x800) return Word(2, 0xC0 | code >> 6, 0x80 | (code & 0x3F));
  return Word(3, 0xE0 | code >> 12, 0x80 | ((code >> 6) & 0x3F),
              0x80 | (code & 0x3F));
}

constexpr uint32_t Glyph(Charset charset, uint8_t byte) {
  switch (charset) {
    case Charset::kUtf8:
      return Utf8Glyph(kGlyphs[byte]);
    case Charset::kCp437:
      // The bytes a terminal would act on as C0 or C1 controls.
      if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) break;
      return Word(1, byte);
    case Charset::kAscii:
      break;
  }
  return Word(1, static_cast<uint8_t>(AsciiStandIn(byte)));
}

struct GlyphTable {
  uint32_t words[256];
};

constexpr GlyphTable MakeGlyphs(Charset charset) {
  GlyphTable table{};
  for (int byte = 0; byte < 256; ++byte)
    table.words[byte] = Glyph(charset, static_cast<uint8_t>(byte));
  return table;
}

inline constexpr GlyphTable kUtf8Glyphs = MakeGlyphs(Charset::kUtf8);
inline constexpr GlyphTable kCp437Glyphs = MakeGlyphs(Charset::kCp437);
inline constexpr GlyphTable kAsciiGlyphs = MakeGlyphs(Charset::kAscii);

}  // namespace cp437_internal

// The glyph of each PC byte as a terminal of `charset` takes it, made when
// the program is built: its bytes in the low three bytes of a word, their
// count in the high one. In UTF-8 the PC's glyphs, control bytes included,
// so the terminal shows what a PC screen shows; on an 8-bit CP437 terminal
// the byte itself, but for those it would act on as C0 or C1 controls; in
// ASCII a stand-in: box, block and shade glyphs drawn with + - | # and the
// like, any other glyph beyond ASCII "?". Those three take an ASCII
// stand-in on the CP437 terminal as well.
constexpr const uint32_t* TerminalGlyphs(Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return cp437_internal::kUtf8Glyphs.words;
    case Charset::kCp437:
      return cp437_internal::kCp437Glyphs.words;
    case Charset::kAscii:
      break;
  }
  return cp437_internal::kAsciiGlyphs.words;
}
// The glyph of a PC byte as a Unicode code, as a console's cells take it.
constexpr uint16_t Cp437ToUnicode(uint8_t byte) {
  return cp437_internal::kGlyphs[byte];
}
// The byte whose glyph is `code`, or -1 when the set has none.
int UnicodeToCp437(uint32_t code);

#endif  // NATALBOX_HOST_SHARED_CP437_H_
