#include "host/shared/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(uint32_t word) {
  std::string out;
  for (uint32_t i = 0; i < word >> 24; ++i)
    out += static_cast<char>(word >> (8 * i) & 0xFF);
  return out;
}

// Only the Unicode scalar values the table can hold: one to three bytes.
uint32_t DecodeUtf8(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
}

// A terminal without the PC's glyphs gets one printable ASCII byte a cell,
// and an 8-bit PC terminal never a byte it would act on: a control byte or
// DEL would move the cursor or take a cell away.
TEST(Cp437Test, EveryByteHasAPrintableStandInWhereTheTerminalLacksIt) {
  for (Charset charset : {Charset::kAscii, Charset::kCp437}) {
    const uint32_t* glyphs = TerminalGlyphs(charset);
    for (int byte = 0; byte < 256; ++byte) {
      const std::string got = Bytes(glyphs[byte]);
      ASSERT_EQ(got.size(), 1u) << "byte " << byte;
      const uint8_t c = got[0];
      const bool control = c < 32 || (c >= 127 && c < 160);
      EXPECT_FALSE(control) << "byte " << byte << " gives " << int{c};
      if (charset == Charset::kAscii) {
        EXPECT_LT(c, 127) << "byte " << byte;
      }
    }
  }
  const uint32_t* ascii = TerminalGlyphs(Charset::kAscii);
  EXPECT_EQ(Bytes(ascii[127]), "?") << "the house glyph has no stand-in";
  EXPECT_EQ(Bytes(ascii['A']), "A");
  EXPECT_EQ(Bytes(ascii[126]), "~");
  EXPECT_EQ(Bytes(TerminalGlyphs(Charset::kCp437)[127]), "?");
}

// What a terminal without the PC's glyphs shows for each byte, by the glyph
// it stands for: shades by their density, lines by their direction, each
// corner, tee and cross a "+", solid blocks "#", the blank cells blank.
struct StandIn {
  std::string glyphs;
  char shown;
};
const StandIn kStandIns[] = {
    {"░", '.'},
    {"▒", ':'},
    {"▓█▄▌▐▀■", '#'},
    {"│║", '|'},
    {"─", '-'},
    {"═", '='},
    {"┤╡╢╖╕╣╗╝╜╛┐└┴┬├┼╞╟╚╔╩╦╠╬╧╨╤╥╙╘╒╓╫╪┘┌", '+'},
    {" \u00A0", ' '},
};

char ExpectedStandIn(uint8_t byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  const std::string glyph = Bytes(TerminalGlyphs(Charset::kUtf8)[byte]);
  for (const StandIn& s : kStandIns) {
    for (size_t at = 0; at < s.glyphs.size();) {
      const size_t length =
          s.glyphs[at] & 0x80 ? (s.glyphs[at] & 0x20 ? 3 : 2) : 1;
      if (s.glyphs.compare(at, length, glyph) == 0) return s.shown;
      at += length;
    }
  }
  return '?';
}

// An 8-bit PC terminal gets each byte itself but the controls, which take
// the stand-in an ASCII terminal gets.
TEST(Cp437Test, EachByteShowsItsGlyphOrTheStandInOfItsShape) {
  for (int byte = 0; byte < 256; ++byte) {
    const char stand_in = ExpectedStandIn(static_cast<uint8_t>(byte));
    EXPECT_EQ(Bytes(TerminalGlyphs(Charset::kAscii)[byte]),
              std::string(1, stand_in))
        << "byte " << byte;
    const bool control = byte < 32 || (byte >= 127 && byte < 160);
    EXPECT_EQ(Bytes(TerminalGlyphs(Charset::kCp437)[byte]),
              control ? std::string(1, stand_in)
                      : std::string(1, static_cast<char>(byte)))
        << "byte " << byte;
  }
}

// Typed characters come back to the byte whose glyph they are.
TEST(Cp437Test, EveryGlyphAbove127MapsBackToItsByte) {
  const uint32_t* utf8 = TerminalGlyphs(Charset::kUtf8);
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(DecodeUtf8(Bytes(utf8[byte]))), byte) << byte;
  }
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)),
              DecodeUtf8(Bytes(utf8[byte])))
        << "a console's cell and a terminal's glyph of byte " << byte;
  }
  EXPECT_EQ(UnicodeToCp437('a'), 'a');
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1) << "the euro sign has no byte";
}

}  // namespace
