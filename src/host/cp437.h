#ifndef NATALBOX_HOST_CP437_H_
#define NATALBOX_HOST_CP437_H_

#include <cstdint>

#include "host/charset.h"

// The glyph of each PC byte as a terminal of `charset` takes it, made when
// the program is built: its bytes in the low three bytes of a word, their
// count in the high one. In UTF-8 the PC's glyphs, control bytes included,
// so the terminal shows what a PC screen shows; on an 8-bit CP437 terminal
// the byte itself, but for those it would act on as C0 or C1 controls; in
// ASCII a stand-in: box, block and shade glyphs drawn with + - | # and the
// like, any other glyph beyond ASCII "?". Those three take an ASCII
// stand-in on the CP437 terminal as well.
const uint32_t* TerminalGlyphs(Charset charset);
// The glyph of a PC byte as a Unicode code, as a console's cells take it.
uint16_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is `code`, or -1 when the set has none.
int UnicodeToCp437(uint32_t code);

#endif  // NATALBOX_HOST_CP437_H_
