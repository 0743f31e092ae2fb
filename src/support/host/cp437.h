#ifndef NATALBOX_SUPPORT_HOST_CP437_H_
#define NATALBOX_SUPPORT_HOST_CP437_H_

#include <cstdint>

// The glyphs of the PC's character set as Unicode characters, control
// bytes included, so the terminal shows what a PC screen shows.
uint16_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `code`, or -1 when the set has none.
int UnicodeToCp437(uint32_t code);

#endif  // NATALBOX_SUPPORT_HOST_CP437_H_
