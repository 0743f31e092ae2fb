#include "host/win/console_keys.h"

#include <cstring>

#include "base/pc_keys.h"
#include "host/cp437.h"

namespace {

using namespace pc_key;  // NOLINT: the tables read as key names

int Extended(uint8_t scan, uint8_t* out) {
  out[0] = 0;
  out[1] = scan;
  return 2;
}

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

// What a terminal sends for an extended key, or null.
const char* TerminalSequence(uint8_t scan) {
  switch (scan) {
    case kF1:
      return "\x1bOP";
    case kF2:
      return "\x1bOQ";
    case kF3:
      return "\x1bOR";
    case kF4:
      return "\x1bOS";
    case kF5:
      return "\x1b[15~";
    case kF6:
      return "\x1b[17~";
    case kF7:
      return "\x1b[18~";
    case kF8:
      return "\x1b[19~";
    case kF9:
      return "\x1b[20~";
    case kF10:
      return "\x1b[21~";
    case kF11:
      return "\x1b[23~";
    case kF12:
      return "\x1b[24~";
    case kHome:
      return "\x1b[H";
    case kUp:
      return "\x1b[A";
    case kPageUp:
      return "\x1b[5~";
    case kLeft:
      return "\x1b[D";
    case kRight:
      return "\x1b[C";
    case kEnd:
      return "\x1b[F";
    case kDown:
      return "\x1b[B";
    case kPageDown:
      return "\x1b[6~";
    case kInsert:
      return "\x1b[2~";
    case kDelete:
      return "\x1b[3~";
    case kShiftTab:
      return "\x1b[Z";
  }
  return nullptr;
}

// Alt and a key, as a terminal sends it: Esc and the key's character.
char AltCharacter(uint8_t scan) {
  static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kRowStart[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    const int at = scan - kRowStart[r];
    if (at >= 0 && at < static_cast<int>(strlen(kRows[r]))) return kRows[r][at];
  }
  if (scan >= 120 && scan <= 131) return "1234567890-="[scan - 120];
  return 0;
}

int Utf8(uint16_t code, uint8_t* out) {
  if (code < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<uint8_t>(0xE0 | (code >> 12));
  out[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
  return 3;
}

}  // namespace

int KeyRecordToKeys(const KEY_EVENT_RECORD& key, uint8_t* out) {
  if (!key.bKeyDown) return 0;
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
    return Extended(f, out);
  }
  if (alt) {
    if (const uint8_t a = AltKey(scan)) return Extended(a, out);
  }
  if (ch == L'\t' && shift) return Extended(kShiftTab, out);
  if (ch == 0) {
    if (const uint8_t n = NavigationKey(scan, ctrl)) return Extended(n, out);
    // Consoles that leave the character out (wine's among them) still name
    // the key.
    if (const uint8_t c = KeyCharacter(key.wVirtualKeyCode)) {
      out[0] = c;
      return 1;
    }
    constexpr uint8_t kScan2 = 3;  // Ctrl-@, on the 2 key
    if (ctrl && scan == kScan2) return Extended(kScan2, out);
    return 0;
  }
  const int byte = ch < 0x80 ? ch : UnicodeToCp437(ch);
  if (byte < 0) return 0;
  out[0] = static_cast<uint8_t>(byte);
  return 1;
}

int KeysToTerminalBytes(const uint8_t* keys, int n, uint8_t* out) {
  if (n == 2 && keys[0] == 0) {
    if (const char* sequence = TerminalSequence(keys[1])) {
      const int length = static_cast<int>(strlen(sequence));
      memcpy(out, sequence, length);
      return length;
    }
    if (const char alt = AltCharacter(keys[1])) {
      out[0] = kEsc;
      out[1] = static_cast<uint8_t>(alt);
      return 2;
    }
    if (keys[1] == 3) {  // Ctrl-@ is the terminal's NUL
      out[0] = 0;
      return 1;
    }
    return 0;
  }
  if (n != 1) return 0;
  if (keys[0] < 0x80) {
    out[0] = keys[0];
    return 1;
  }
  return Utf8(Cp437ToUnicode(keys[0]), out);
}
