#include "host/win/console_keys.h"

#include "base/pc_keys.h"
#include "host/shared/cp437.h"

namespace {

using namespace pc_key;  // NOLINT: the tables read as key names

constexpr uint8_t kSpaceScan = 57;
constexpr uint8_t kScan2 = 3;  // Ctrl-@, on the 2 key

// F1 to F10 and F11, F12 with Shift, Ctrl or Alt, the BIOS's codes.
uint8_t FunctionKey(uint8_t scan, bool shift, bool ctrl, bool alt) {
  if (scan >= kF1 && scan <= kF10) {
    return static_cast<uint8_t>(scan + (alt ? 45 : ctrl ? 35 : shift ? 25 : 0));
  }
  constexpr uint8_t kRawF11 = 87;
  constexpr uint8_t kRawF12 = 88;
  if (scan == kRawF11 || scan == kRawF12) {
    const uint8_t base = scan == kRawF11 ? kF11 : kF12;
    return static_cast<uint8_t>(base + (alt ? 6 : ctrl ? 4 : shift ? 2 : 0));
  }
  return 0;
}

// The cursor keys and the keypad without Num Lock, alone and with Ctrl.
uint8_t NavigationKey(uint8_t scan, bool ctrl) {
  struct Nav {
    uint8_t scan;
    uint8_t with_ctrl;
  };
  static constexpr Nav kKeys[] = {
      {kHome, 119},   {kUp, 141},     {kPageUp, 132}, {kLeft, 115},
      {kRight, 116},  {kEnd, 117},    {kDown, 145},   {kPageDown, 118},
      {kInsert, 146}, {kDelete, 147},
  };
  for (const Nav& k : kKeys) {
    if (k.scan == scan) return ctrl ? k.with_ctrl : k.scan;
  }
  return 0;
}

// Alt and a letter gives the letter key's own scan code; Alt and the top
// row's digits, - and = give 120 to 131.
uint8_t AltKey(uint8_t scan) {
  const bool letter = (scan >= 16 && scan <= 25) ||
                      (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
  if (letter) return scan;
  if (scan >= 2 && scan <= 13) return static_cast<uint8_t>(scan + 118);
  return 0;
}

// The character of a key that has one whatever the layout.
uint8_t KeyCharacter(WORD virtual_key) {
  switch (virtual_key) {
    case VK_ESCAPE:
      return kEsc;
    case VK_RETURN:
      return kEnter;
    case VK_BACK:
      return kBackspace;
    case VK_TAB:
      return '\t';
  }
  return 0;
}

}  // namespace

int KeyRecordToKey(const KEY_EVENT_RECORD& key) {
  if (!key.bKeyDown) return kNoKey;
  const DWORD state = key.dwControlKeyState;
  // AltGr arrives as the left Ctrl and the right Alt; it types characters.
  const bool alt_gr =
      (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
  const bool alt =
      !alt_gr && (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const bool ctrl =
      !alt_gr && (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool shift = (state & SHIFT_PRESSED) != 0;
  const uint8_t scan = static_cast<uint8_t>(key.wVirtualScanCode);
  const wchar_t ch = key.uChar.UnicodeChar;

  if (const uint8_t f = FunctionKey(scan, shift, ctrl, alt)) {
    return Extended(f);
  }
  if (alt) {
    if (const uint8_t a = AltKey(scan)) return Extended(a);
  }
  if (ch == L'\t' && shift) return Extended(kShiftTab);
  // The BIOS gives Ctrl-Space its space, which a terminal sends as a 0.
  if (ctrl && scan == kSpaceScan) return ' ';
  if (ch == 0) {
    if (const uint8_t n = NavigationKey(scan, ctrl)) return Extended(n);
    // Consoles that leave the character out (wine's among them) still name
    // the key.
    if (const uint8_t c = KeyCharacter(key.wVirtualKeyCode)) return c;
    if (ctrl && scan == kScan2) return Extended(kScan2);
    return kNoKey;
  }
  const int byte = ch < 0x80 ? ch : UnicodeToCp437(ch);
  return byte < 0 ? kNoKey : byte;
}
