#ifndef NATALBOX_HOST_CP437_H_
#define NATALBOX_HOST_CP437_H_

#include <cstdint>

// The glyphs of the PC's character set as Unicode characters, control
// bytes included, so the terminal shows what a PC screen shows.
uint16_t Cp437ToUnicode(uint8_t byte);
// An ASCII stand-in for the glyph, for a terminal whose character set has
// none of the PC's: box, block and shade glyphs are drawn with + - | # and
// the like, any other glyph beyond ASCII is "?".
char Cp437ToAscii(uint8_t byte);
// The byte whose glyph is `code`, or -1 when the set has none.
int UnicodeToCp437(uint32_t code);

#endif  // NATALBOX_HOST_CP437_H_
