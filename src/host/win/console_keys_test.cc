#include "host/win/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/pc_keys.h"
#include "host/key_decoder.h"

namespace {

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

std::vector<int> Keys(const KEY_EVENT_RECORD& key) {
  uint8_t out[2];
  const int n = KeyRecordToKeys(key, out);
  return std::vector<int>(out, out + n);
}

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kEnhanced = ENHANCED_KEY;

TEST(KeyRecordToKeysTest, KeysAsTheBiosGivesThem) {
  struct {
    KEY_EVENT_RECORD key;
    std::vector<int> values;
  } cases[] = {
      {Key(30, L'a'), {'a'}},
      {Key(30, L'A', kShift), {'A'}},
      {Key(30, 1, kCtrl), {1}},
      {Key(28, L'\r'), {13}},
      {Key(1, 27), {27}},
      {Key(14, 8), {8}},
      {Key(15, L'\t'), {9}},
      {Key(15, L'\t', kShift), {0, 15}},
      {Key(40, L'\u00e9'), {0x82}},  // é is CP437's 130
      {Key(59, 0), {0, 59}},         // F1
      {Key(68, 0, kShift), {0, 93}},
      {Key(59, 0, kCtrl), {0, 94}},
      {Key(59, 0, kAlt), {0, 104}},
      {Key(87, 0), {0, 133}},  // F11
      {Key(88, 0), {0, 134}},
      {Key(88, 0, kShift), {0, 136}},
      {Key(88, 0, kCtrl), {0, 138}},
      {Key(88, 0, kAlt), {0, 140}},
      {Key(72, 0, kEnhanced), {0, 72}},  // the arrow keys' own Up
      {Key(72, 0), {0, 72}},             // the keypad's, Num Lock off
      {Key(75, 0, kCtrl | kEnhanced), {0, 115}},
      {Key(83, 0, kEnhanced), {0, 83}},
      {Key(73, 0, kCtrl), {0, 132}},
      {Key(16, L'q', kAlt), {0, 16}},  // Alt-Q
      {Key(50, L'm', RIGHT_ALT_PRESSED), {0, 50}},
      {Key(2, L'1', kAlt), {0, 120}},
      {Key(13, L'=', kAlt), {0, 131}},
      // AltGr types its character.
      {Key(16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), {'@'}},
      {Key(3, 0, kCtrl), {0, 3}},
      // Keys a console gives no character for, by their virtual key.
      {Key(1, 0, 0, TRUE, VK_ESCAPE), {27}},
      {Key(28, 0, 0, TRUE, VK_RETURN), {13}},
      {Key(14, 0, 0, TRUE, VK_BACK), {8}},
      // Nothing for a release, a key alone, a character CP437 lacks.
      {Key(30, L'a', 0, FALSE), {}},
      {Key(42, 0, kShift), {}},
      {Key(29, 0, kCtrl), {}},
      {Key(18, L'\u20ac'), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Keys(c.key), c.values)
        << "scan " << c.key.wVirtualScanCode << " char "
        << static_cast<int>(c.key.uChar.UnicodeChar) << " state "
        << c.key.dwControlKeyState;
  }
}

// The bytes go to the console's terminal key decoder; each key must come
// out of it as the same values, or not at all where a terminal has none.
std::vector<int> ThroughDecoder(const std::vector<int>& keys) {
  uint8_t values[2];
  for (size_t i = 0; i < keys.size(); ++i)
    values[i] = static_cast<uint8_t>(keys[i]);
  uint8_t bytes[kMaxKeyBytes];
  const int n =
      KeysToTerminalBytes(values, static_cast<int>(keys.size()), bytes);
  KeyDecoder decoder;
  std::vector<int> out;
  uint8_t decoded[kMaxKeyValues];
  for (int i = 0; i < n; ++i) {
    const int got = FeedKeyByte(decoder, bytes[i], decoded);
    out.insert(out.end(), decoded, decoded + got);
  }
  const int rest = FlushKeyDecoder(decoder, decoded);
  out.insert(out.end(), decoded, decoded + rest);
  return out;
}

TEST(KeysToTerminalBytesTest, TheDecoderGivesBackEveryKeyATerminalHas) {
  using namespace pc_key;  // NOLINT
  std::vector<std::vector<int>> kept = {
      {'a'},   {13},    {27},     {8},      {9},
      {1},     {0x82},  {0xC9},   {0xFE},   {0, kShiftTab},
      {0, 16}, {0, 50}, {0, 120}, {0, 131}, {0, 3}};
  for (int scan :
       {kF1,    kF2,  kF3,   kF4,       kF5,     kF6,    kF7,     kF8,
        kF9,    kF10, kF11,  kF12,      kHome,   kUp,    kPageUp, kLeft,
        kRight, kEnd, kDown, kPageDown, kInsert, kDelete})
    kept.push_back({0, scan});
  for (const auto& keys : kept) {
    EXPECT_EQ(ThroughDecoder(keys), keys) << keys.back();
  }
  for (int scan : {84, 94, 104, 115, 136, 141})
    EXPECT_EQ(ThroughDecoder({0, scan}), std::vector<int>{}) << scan;
}

}  // namespace
