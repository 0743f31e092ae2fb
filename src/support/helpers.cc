/*
 * Converts dates, numbers and text into one another, and looks up and joins file paths. Both
 * conversions from text share ParseNumber and differ only in how they bring its 32-bit result into
 * 16 bits. The path functions report failure by ending the run, except that a missing file simply
 * gives false.
 */
#include "support/helpers.h"

#include <time.h>

#include <algorithm>
#include <optional>

#include "base/digits.h"
#include "support/runtime_error.h"

namespace {

// Letters count only in base 16, so "1F" without its $ is no number. -1 marks a character that is
// no digit.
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
  // The sign comes before the $: "-$10" is -16, but "$-10" is no number.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  // Catches "", "+" and "$", which have no digit to read.
  if (i == s.size()) return std::nullopt;
  uint64_t magnitude = 0;
  // The decimal limit holds for the digits before the sign is applied, so the lowest decimal
  // result is -2147483647.
  const uint64_t limit = base == 10 ? 2147483647u : 0xFFFFFFFFu;
  for (; i < s.size(); ++i) {
    int digit = DigitValue(s[i], base);
    if (digit < 0) return std::nullopt;
    // Cannot overflow: the value so far is at most 0xFFFFFFFF, and 16 times that plus 15 fits
    // easily in 64 bits.
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  // A hexadecimal text is a 32-bit pattern; the sign applies to it as such.
  uint32_t value = static_cast<uint32_t>(magnitude);
  // Unsigned subtraction wraps by definition: 0x10 becomes 0xFFFFFFF0, which reads as -16.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

Str255 LongDateString(const Date& date) {
  // The program never sets a locale, so the names are the C locale's English.
  struct tm fields = {};
  fields.tm_wday = date.day_of_week;
  fields.tm_mon = date.month - 1;
  // The longest result, "Wednesday September ", has 20 characters and fits with its closing 0.
  char names[32];
  const size_t n = strftime(names, sizeof names, "%A %B ", &fields);
  Str255 text(std::string_view(names, n));
  text.Append(IntToText(date.day).view());
  text.Append(", ");
  text.Append(IntToText(date.year).view());
  return text;
}

void FormatDate(int16_t day, int16_t month, int16_t year, bool leading_zeros,
                bool two_digit_year, char separator, int order, Str255& out) {
  Str255 d = Left(IntToText(day), 2);
  Str255 m = Left(IntToText(month), 2);
  Str255 y = Left(IntToText(year), 4);
  if (leading_zeros) {
    // Added after the cut to two characters, so 5 becomes "05".
    if (day < 10) d = Str255("0") + d;
    if (month < 10) m = Str255("0") + m;
  }
  if (two_digit_year && y.size() == 4) y = Str255(y.view().substr(2, 2));
  const Str255* parts[3];
  switch (order) {
    case 1:
      parts[0] = &m, parts[1] = &d, parts[2] = &y;
      break;
    case 2:
      parts[0] = &d, parts[1] = &m, parts[2] = &y;
      break;
    case 3:
      parts[0] = &y, parts[1] = &m, parts[2] = &d;
      break;
    case 4:
      parts[0] = &y, parts[1] = &d, parts[2] = &m;
      break;
    case 5:
      parts[0] = &d, parts[1] = &y, parts[2] = &m;
      break;
    case 6:
      parts[0] = &m, parts[1] = &y, parts[2] = &d;
      break;
    default:
      return;
  }
  out = *parts[0];
  out.Append(separator);
  out.Append(parts[1]->view());
  out.Append(separator);
  out.Append(parts[2]->view());
}

Str255 NumericDateString(const Date& date) {
  Str255 text;
  FormatDate(static_cast<int16_t>(date.day), static_cast<int16_t>(date.month),
             static_cast<int16_t>(date.year), true, false, '-', 1, text);
  return text;
}

Str255 Left(const Str255& text, int n) {
  Str255 out = text;
  out.Truncate(n);
  return out;
}

Str255 UpperCase(const Str255& text) {
  Str255 out = text;
  for (int i = 0; i < out.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 32);
  }
  return out;
}

bool FileExists(FileSystem& fs, const Str255& path, uint16_t site) {
  const int code = fs.Exists(path.view());
  if (code == dos::kFileNotFound) return false;
  // Success passes through here too; CheckDos comes back only then, so true can follow.
  CheckDos(code, site, op::kSearch);
  return true;
}

Str255 JoinPath(const Str255& dir, std::string_view name, uint16_t site) {
  if (dir.size() + name.size() > static_cast<size_t>(Str255::kCapacity))
    AbortWithError(dos::kPathNotFound, site, op::kOpen);
  return dir + name;
}

int16_t TextToInt(const Str255& text) {
  const int32_t value = ParseNumber(text.view()).value_or(0);
  // 40000 is 0x9C40 and comes out as 40000 - 65536 = -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int16_t TextToSaturatedInt(const Str255& text) {
  const int32_t value = ParseNumber(text.view()).value_or(0);
  // 40000 becomes 32767. A text beyond ParseNumber's limit is already 0 here, so it does not stop
  // at an end of the range.
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

Str255 IntToText(long value) {
  char digits[kMaxDigits];
  // WriteDigits returns the end of what it wrote, so the difference is the length.
  return Str255(std::string_view(digits, WriteDigits(digits, value) - digits));
}
