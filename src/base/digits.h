#ifndef NATALBOX_BASE_DIGITS_H_
#define NATALBOX_BASE_DIGITS_H_

#include <charconv>

// Room for a long in decimal, its sign included; hexadecimal takes less.
constexpr int kMaxDigits = 20;

// Writes `value` at `out` in `base` (10 or 16), hexadecimal in upper case, and
// zero-fills a value that is not negative to `width` digits; returns the end.
inline char* WriteDigits(char* out, long value, int base = 10, int width = 0) {
  char digits[kMaxDigits];
  const char* end = std::to_chars(digits, digits + kMaxDigits, value, base).ptr;
  for (int n = static_cast<int>(end - digits); n < width; ++n) *out++ = '0';
  for (const char* c = digits; c != end; ++c) {
    *out++ = *c >= 'a' ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  return out;
}

#endif  // NATALBOX_BASE_DIGITS_H_
