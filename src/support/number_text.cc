#include "support/number_text.h"

#include <algorithm>
#include <string_view>

#include "base/digits.h"

namespace {

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A text read by the rules both conversions share.
struct Number {
  bool valid = false;
  bool negative = false;
  // Past 2147483647 decimal or 32 bits hexadecimal: `magnitude` then stops
  // growing, as the digits still decide whether the text is a number.
  bool beyond = false;
  uint32_t magnitude = 0;
};

Number ParseNumber(std::string_view s) {
  Number number;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    number.negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == s.size()) return number;
  const uint64_t limit = base == 10 ? 2147483647u : 0xFFFFFFFFu;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const int digit = DigitValue(s[i], base);
    if (digit < 0) return number;
    if (!number.beyond) magnitude = magnitude * base + digit;
    if (magnitude > limit) number.beyond = true;
  }
  number.valid = true;
  number.magnitude = static_cast<uint32_t>(magnitude);
  return number;
}

// A hexadecimal text is a 32-bit pattern; the sign applies to it as such.
int32_t Value(const Number& number) {
  const uint32_t value = number.magnitude;
  return static_cast<int32_t>(number.negative ? 0u - value : value);
}

}  // namespace

int16_t TextToInt(const Str255& text) {
  const Number number = ParseNumber(text.view());
  if (!number.valid || number.beyond) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(Value(number) & 0xFFFF));
}

int16_t TextToSaturatedInt(const Str255& text) {
  const Number number = ParseNumber(text.view());
  if (!number.valid) return 0;
  if (number.beyond) return number.negative ? INT16_MIN : INT16_MAX;
  return static_cast<int16_t>(
      std::clamp<int32_t>(Value(number), INT16_MIN, INT16_MAX));
}

Str255 IntToText(long value) {
  char digits[kMaxDigits];
  return Str255(std::string_view(digits, WriteDigits(digits, value) - digits));
}
