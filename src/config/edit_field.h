#ifndef NATALBOX_CONFIG_EDIT_FIELD_H_
#define NATALBOX_CONFIG_EDIT_FIELD_H_

#include <bitset>

#include "base/str255.h"
#include "support/console.h"

// Codes 32 to 125.
std::bitset<256> DefaultFieldChars();

// How a field takes its keys and draws itself.
struct FieldSettings {
  std::bitset<256> chars = DefaultFieldChars();  // what typing may put in
  bool colours = true;  // white on blue, then white on black
  bool upper_case = false;
};

// Edits `init` in a field of `max_len` cells starting at the cursor.
Str255 EditField(Console& console, const FieldSettings& settings,
                 const Str255& init, int max_len, bool* escaped);

#endif  // NATALBOX_CONFIG_EDIT_FIELD_H_
