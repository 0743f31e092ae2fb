#ifndef NATALBOX_SUPPORT_NUMBER_TEXT_H_
#define NATALBOX_SUPPORT_NUMBER_TEXT_H_

#include <cstdint>

#include "base/str255.h"

// A number cut to its low 16 bits; 0 for a text that is not a number, a
// decimal beyond 2147483647 or a hexadecimal beyond 32 bits included.
int16_t TextToInt(const Str255& text);
// The same number held at the nearest end of the 16-bit range instead of
// cut, whatever its length, for settings where a wrapped sign or a lost
// number would turn a gift into a loss or a loss into a gift.
int16_t TextToSaturatedInt(const Str255& text);
Str255 IntToText(long value);

#endif  // NATALBOX_SUPPORT_NUMBER_TEXT_H_
