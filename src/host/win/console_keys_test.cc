/*
 * Feeds KeyRecordToKey a table of hand-made console key records and compares each answer with the
 * byte or extended code the BIOS would give. Key fills a record in memory, so no console or
 * keyboard takes part, and the single test walks the table row by row.
 */
#include "host/win/console_keys.h"

#include <gtest/gtest.h>

#include "base/pc_keys.h"

namespace {

// Starts from a zeroed record, so a row that names no virtual key carries 0 there; KeyCharacter
// matches 0 to nothing, and such a row can't pass through that fallback.
KEY_EVENT_RECORD Key(WORD scan, wchar_t ch, DWORD state = 0, BOOL down = TRUE,
                     WORD virtual_key = 0) {
  KEY_EVENT_RECORD key = {};
  key.wVirtualKeyCode = virtual_key;
  key.bKeyDown = down;
  key.wRepeatCount = 1;
  key.wVirtualScanCode = scan;
  key.uChar.UnicodeChar = ch;
  key.dwControlKeyState = state;
  return key;
}

using pc_key::Extended;
using pc_key::kNoKey;

constexpr DWORD kShift = SHIFT_PRESSED;
// The left Ctrl and left Alt are used because the left Ctrl together with the right Alt is read as
// AltGr, which clears both flags.
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
// KeyRecordToKey doesn't look at this bit, so a scan code gives the same key with or without it.
constexpr DWORD kEnhanced = ENHANCED_KEY;

TEST(KeyRecordToKeyTest, KeysAsTheBiosGivesThem) {
  // The shifted values are sums: Shift-F10 is 68 + 25 = 93, Ctrl-F1 59 + 35 = 94, Alt-F1 59 + 45 =
  // 104, Alt-1 2 + 118 = 120.
  struct {
    KEY_EVENT_RECORD key;
    int value;
  } cases[] = {
      {Key(30, L'a'), 'a'},
      {Key(30, L'A', kShift), 'A'},
      {Key(30, 1, kCtrl), 1},
      {Key(28, L'\r'), 13},
      {Key(1, 27), 27},
      {Key(14, 8), 8},
      {Key(15, L'\t'), 9},
      {Key(15, L'\t', kShift), Extended(15)},
      {Key(40, L'\u00e9'), 0x82},  // é is CP437's 130
      {Key(59, 0), Extended(59)},  // F1
      {Key(68, 0), Extended(68)},  // F10
      {Key(68, 0, kShift), Extended(93)},
      {Key(59, 0, kCtrl), Extended(94)},
      {Key(59, 0, kAlt), Extended(104)},
      {Key(87, 0), Extended(133)},  // F11
      {Key(88, 0), Extended(134)},
      {Key(88, 0, kShift), Extended(136)},
      {Key(88, 0, kCtrl), Extended(138)},
      {Key(88, 0, kAlt), Extended(140)},
      {Key(72, 0, kEnhanced), Extended(72)},  // the arrow keys' own Up
      {Key(72, 0), Extended(72)},             // the keypad's, Num Lock off
      {Key(75, 0, kCtrl | kEnhanced), Extended(115)},
      {Key(80, 0, kEnhanced), Extended(80)},
      {Key(77, 0, kEnhanced), Extended(77)},
      {Key(79, 0, kEnhanced), Extended(79)},
      {Key(81, 0), Extended(81)},
      {Key(83, 0, kEnhanced), Extended(83)},
      {Key(73, 0, kCtrl), Extended(132)},
      {Key(16, L'q', kAlt), Extended(16)},  // Alt-Q
      {Key(50, L'm', RIGHT_ALT_PRESSED), Extended(50)},
      {Key(2, L'1', kAlt), Extended(120)},
      {Key(13, L'=', kAlt), Extended(131)},
      // AltGr types its character.
      {Key(16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@'},
      {Key(3, 0, kCtrl), Extended(3)},
      // Ctrl-Space is the BIOS's space, with a character or without.
      {Key(57, L' ', kCtrl), ' '},
      {Key(57, 0, kCtrl), ' '},
      {Key(57, L' '), ' '},
      // Keys a console gives no character for, by their virtual key.
      {Key(1, 0, 0, TRUE, VK_ESCAPE), 27},
      {Key(28, 0, 0, TRUE, VK_RETURN), 13},
      {Key(14, 0, 0, TRUE, VK_BACK), 8},
      // Nothing for a release, a key alone, a character CP437 lacks.
      {Key(30, L'a', 0, FALSE), kNoKey},
      {Key(42, 0, kShift), kNoKey},
      {Key(29, 0, kCtrl), kNoKey},
      {Key(18, L'\u20ac'), kNoKey},
  };
  for (const auto& c : cases) {
    // A failure doesn't stop the loop, and the message names the row, since all rows fail on this
    // same line.
    EXPECT_EQ(KeyRecordToKey(c.key), c.value)
        << "scan " << c.key.wVirtualScanCode << " char "
        << static_cast<int>(c.key.uChar.UnicodeChar) << " state "
        << c.key.dwControlKeyState;
  }
}

}  // namespace
