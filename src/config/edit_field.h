#ifndef NATALBOX_CONFIG_EDIT_FIELD_H_
#define NATALBOX_CONFIG_EDIT_FIELD_H_

#include <bitset>

#include "support/str255.h"

// Settings of the field, kept between calls.
struct FieldSettings {
  std::bitset<256> chars;  // what typing may put into the text
  bool colours = true;     // white on blue, then white on black
  bool upper_case = false;
};
FieldSettings& Field();
// Codes 32 to 125.
std::bitset<256> DefaultFieldChars();

// Edits `init` in a field of `max_len` cells starting at the cursor.
Str255 EditField(const Str255& init, int max_len, bool* escaped);

#endif  // NATALBOX_CONFIG_EDIT_FIELD_H_
