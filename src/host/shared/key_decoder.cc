#include "host/shared/key_decoder.h"

#include "base/pc_keys.h"
#include "host/shared/cp437.h"

namespace {

using namespace pc_key;  // NOLINT: the tables read as key names
constexpr int kHeld = sizeof(KeyDecoder::pending);

// "ESC [ n ~" keys by n, the VT220 and xterm numbering.
constexpr uint8_t kTildeKeys[] = {
    0,   kHome, kInsert, kDelete, kEnd, kPageUp, kPageDown, kHome, kEnd,
    0,   0,     kF1,     kF2,     kF3,  kF4,     kF5,       0,     kF6,
    kF7, kF8,   kF9,     kF10,    0,    kF11,    kF12,
};
// F1 to F5 as the Linux console sends them, "ESC [ [ A" to "ESC [ [ E"; F1
// to F4 as "ESC O P" to "ESC O S" or "ESC [ P" to "ESC [ S".
constexpr uint8_t kLetterFKeys[] = {kF1, kF2, kF3, kF4, kF5};

int Character(uint8_t byte, int* out) {
  switch (byte) {
    case 127:  // what terminals send for Backspace
      out[0] = kBackspace;
      return 1;
    case 0:  // Ctrl-@, which has no character on a PC either
      out[0] = Extended(3);
      return 1;
  }
  out[0] = byte;
  return 1;
}

int ExtendedKey(uint8_t scan, int* out) {
  if (scan == 0) return 0;  // a sequence no key of the PC has: swallowed
  out[0] = Extended(scan);
  return 1;
}

// A complete "ESC [ ... final" or "ESC O ... final"; the parameters are
// digits and semicolons, of which only the first number picks the key (the
// rest are modifiers, which the PC codes here do not carry).
uint8_t SequenceKey(const KeyDecoder& d, uint8_t final) {
  const bool csi = d.pending[1] == '[';
  if (d.count >= kHeld) return 0;
  if (csi && d.count == 3 && d.pending[2] == '[') {
    return final >= 'A' && final <= 'E' ? kLetterFKeys[final - 'A'] : 0;
  }
  int number = 0;
  bool first = true;
  for (int i = 2; i < d.count; ++i) {
    const uint8_t b = d.pending[i];
    if (b == ';') {
      first = false;
    } else if (b >= '0' && b <= '9') {
      // Past three digits no key is meant; the cap keeps the sum in range.
      if (first && number < 1000) number = number * 10 + (b - '0');
    } else {
      return 0;  // private or intermediate bytes: no key of ours
    }
  }
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return kLetterFKeys[final - 'P'];
    case 'Z':
      return csi ? kShiftTab : 0;
    case '~':
    case '$':  // rxvt's ends with Shift,
    case '^':  // Ctrl
    case '@':  // and both
      return csi && number < static_cast<int>(sizeof kTildeKeys)
                 ? kTildeKeys[number]
                 : 0;
  }
  return 0;
}

// The keypad in application mode: "ESC O M" is Enter, "ESC O j" to
// "ESC O y" are * + , - . / and the digits; 0 for any other sequence.
uint8_t KeypadCharacter(const KeyDecoder& d, uint8_t final) {
  if (d.pending[1] != 'O') return 0;
  if (final == 'M') return 13;
  if (final >= 'j' && final <= 'y') return static_cast<uint8_t>(final - 0x40);
  return 0;
}

// Alt and a key: the terminal sends Esc and the key's character at once.
uint8_t AltScan(uint8_t byte) {
  static constexpr char kRows[][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kRowStart[] = {16, 30, 44};
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte + 32);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i] != '\0'; ++i)
      if (kRows[r][i] == byte) return static_cast<uint8_t>(kRowStart[r] + i);
  if (byte >= '1' && byte <= '9') return static_cast<uint8_t>(120 + byte - '1');
  if (byte == '0') return 129;
  if (byte == '-') return 130;
  if (byte == '=') return 131;
  return 0;
}

int Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The terminal types UTF-8; a character the PC's set has becomes its byte.
int Utf8Character(const KeyDecoder& d, int* out) {
  const int length = d.count;
  uint32_t code = d.pending[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) code = (code << 6) | (d.pending[i] & 0x3F);
  // An overlong form would smuggle in a control byte, even the 0 of a key.
  constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length]) return 0;
  const int byte = UnicodeToCp437(code);
  if (byte < 0) return 0;
  out[0] = byte;
  return 1;
}

void Hold(KeyDecoder& d, uint8_t byte) {
  // A sequence too long to hold still ends at its final byte, unknown.
  if (d.count < kHeld) d.pending[d.count++] = byte;
}

}  // namespace

int FeedKeyByte(KeyDecoder& d, uint8_t byte, int* out) {
  if (d.count == 0) {
    if (byte == kEsc || Utf8Length(byte) > 0) {
      Hold(d, byte);
      return 0;
    }
    // Stray UTF-8 continuation and other bytes no terminal key sends.
    if (byte >= 0x80) return 0;
    return Character(byte, out);
  }

  if (d.pending[0] != kEsc) {
    if (byte < 0x80 || byte > 0xBF) {
      d.count = 0;  // a broken character; the byte starts afresh
      return FeedKeyByte(d, byte, out);
    }
    Hold(d, byte);
    if (d.count < Utf8Length(d.pending[0])) return 0;
    const int n = Utf8Character(d, out);
    d.count = 0;
    return n;
  }

  if (d.count == 1) {
    if (byte == '[' || byte == 'O') {
      Hold(d, byte);
      return 0;
    }
    d.count = 0;
    if (const uint8_t alt = AltScan(byte)) return ExtendedKey(alt, out);
    // Esc on its own, then the byte as a key of its own.
    out[0] = kEsc;
    return 1 + FeedKeyByte(d, byte, out + 1);
  }

  if (d.count == 2 && d.pending[1] == '[' && byte == '[') {
    Hold(d, byte);
    return 0;
  }
  const bool rxvt_final = byte == '$' && d.pending[1] == '[';
  if (!rxvt_final && !(byte >= 0x40 && byte <= 0x7E)) {
    if (byte >= 0x20 && byte <= 0x3F) {
      Hold(d, byte);
      return 0;
    }
    d.count = 0;  // a control byte cuts the sequence short; it counts alone
    return FeedKeyByte(d, byte, out);
  }
  if (const uint8_t character = KeypadCharacter(d, byte)) {
    d.count = 0;
    return Character(character, out);
  }
  const uint8_t scan = SequenceKey(d, byte);
  d.count = 0;
  return ExtendedKey(scan, out);
}

int FlushKeyDecoder(KeyDecoder& d, int* out) {
  const bool esc_first = d.count > 0 && d.pending[0] == kEsc;
  const int count = d.count;
  d.count = 0;
  if (esc_first && count == 1) {
    out[0] = kEsc;
    return 1;
  }
  // Alt and Shift-O is the start of a keypad or cursor key that never came.
  if (esc_first && count == 2 && d.pending[1] == 'O') {
    return ExtendedKey(AltScan('O'), out);
  }
  return 0;  // an unfinished sequence is swallowed whole
}

int NextKey(KeyInput& in, KeyBytes& bytes) {
  while (in.next == in.count) {
    in.count = in.next = 0;
    constexpr int kForever = -1;
    const int byte =
        bytes.ReadByte(KeyDecoderPending(in.decoder) ? kQuietMs : kForever);
    if (byte == KeyBytes::kInterrupted) return kNoKey;
    if (byte == KeyBytes::kQuiet || byte == KeyBytes::kEnded) {
      // An Esc typed last is still a key: the input can only stay quiet.
      in.count = FlushKeyDecoder(in.decoder, in.keys);
      if (byte == KeyBytes::kEnded && in.count == 0) return kNoKey;
    } else {
      in.count = FeedKeyByte(in.decoder, static_cast<uint8_t>(byte), in.keys);
    }
  }
  return in.keys[in.next++];
}
