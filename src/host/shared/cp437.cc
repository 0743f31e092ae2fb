/*
 * Searches the glyph table in reverse, from Unicode code to byte.
 */
#include "host/shared/cp437.h"

int UnicodeToCp437(uint32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int byte = 128; byte < 256; ++byte) {
    if (cp437_internal::kGlyphs[byte] == code) return byte;
  }
  // The glyphs of bytes 1 to 31, such as 0x263A, also end here.
  return -1;
}
