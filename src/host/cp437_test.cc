#include "host/cp437.h"

#include <gtest/gtest.h>

namespace {

// A terminal without the PC's glyphs gets one printable ASCII byte a cell:
// a control byte or DEL would move the cursor or take a cell away.
TEST(Cp437Test, EveryByteHasAPrintableAsciiStandIn) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = Cp437ToAscii(static_cast<uint8_t>(byte));
    EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << byte << " gives " << int{c};
  }
  EXPECT_EQ(Cp437ToAscii(127), '?') << "the house glyph has no stand-in";
  EXPECT_EQ(Cp437ToAscii('A'), 'A');
  EXPECT_EQ(Cp437ToAscii(126), '~');
}

// Typed characters come back to the byte whose glyph they are.
TEST(Cp437Test, EveryGlyphAbove127MapsBackToItsByte) {
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte)
        << byte;
  }
  EXPECT_EQ(UnicodeToCp437('a'), 'a');
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1) << "the euro sign has no byte";
}

}  // namespace
