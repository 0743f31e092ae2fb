#include "support/number_text.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/digits.h"

namespace {

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value by the rules both conversions share, before any cut to 16 bits;
// nothing when the text is not a number.
std::optional<int32_t> ParseNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == s.size()) return std::nullopt;
  uint64_t magnitude = 0;
  const uint64_t limit = base == 10 ? 2147483647u : 0xFFFFFFFFu;
  for (; i < s.size(); ++i) {
    int digit = DigitValue(s[i], base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  // A hexadecimal text is a 32-bit pattern; the sign applies to it as such.
  uint32_t value = static_cast<uint32_t>(magnitude);
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

int16_t TextToInt(const Str255& text) {
  const int32_t value = ParseNumber(text.view()).value_or(0);
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int16_t TextToSaturatedInt(const Str255& text) {
  const int32_t value = ParseNumber(text.view()).value_or(0);
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

Str255 IntToText(long value) {
  char digits[kMaxDigits];
  return Str255(std::string_view(digits, WriteDigits(digits, value) - digits));
}
