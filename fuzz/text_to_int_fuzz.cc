// TextToInt and TextToSaturatedInt against a parse of their rules done
// another way, and IntToText read back by TextToInt.

#include <charconv>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/number_text.h"

namespace {

// A text as its rules read it: whether it is a number, and the whole number
// with the sign applied; `beyond` past 2147483647 decimal or 32 bits
// hexadecimal, where only the sign is kept.
struct Whole {
  bool valid = false;
  bool beyond = false;
  bool negative = false;
  int64_t value = 0;
};

Whole Parse(std::string_view s) {
  Whole whole;
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return whole;
  s.remove_prefix(first);
  if (s[0] == '+' || s[0] == '-') {
    whole.negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  // from_chars takes digits only: no sign, blank or prefix of its own.
  if (s.empty() || s[0] == '+' || s[0] == '-') return whole;
  uint64_t value = 0;
  auto [end, error] =
      std::from_chars(s.data(), s.data() + s.size(), value, base);
  // Out of range, from_chars still passes every digit.
  if (end != s.data() + s.size()) return whole;
  whole.valid = true;
  if (error == std::errc::result_out_of_range ||
      value > (base == 10 ? 2147483647u : 0xFFFFFFFFu)) {
    whole.beyond = true;
    return whole;
  }
  // A hexadecimal text is read as 32 bits, "$FFFFFFFF" as -1.
  const int64_t magnitude =
      base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(value))
                 : static_cast<int64_t>(value);
  whole.value = whole.negative ? -magnitude : magnitude;
  return whole;
}

int16_t Cut(const Whole& whole) {
  if (!whole.valid || whole.beyond) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(whole.value));
}

int16_t Saturated(const Whole& whole) {
  if (!whole.valid) return 0;
  if (whole.beyond) return whole.negative ? -32768 : 32767;
  return static_cast<int16_t>(whole.value < -32768  ? -32768
                              : whole.value > 32767 ? 32767
                                                    : whole.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Str255 text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const Whole whole = Parse(text.view());
  const int16_t value = TextToInt(text);
  FUZZ_CHECK(value == Cut(whole));
  FUZZ_CHECK(TextToSaturatedInt(text) == Saturated(whole));
  FUZZ_CHECK(TextToInt(IntToText(value)) == value);
  return 0;
}
