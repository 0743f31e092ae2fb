// TextToInt and TextToSaturatedInt against a parse of their rules done
// another way, and IntToText read back by TextToInt.

#include <charconv>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/number_text.h"

namespace {

// The whole number a valid text gives, 0 for one that is not a number.
int64_t Whole(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  s.remove_prefix(first);
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  // from_chars takes digits only: no sign, blank or prefix of its own.
  if (s.empty() || s[0] == '+' || s[0] == '-') return 0;
  uint64_t value = 0;
  auto [end, error] =
      std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (error != std::errc() || end != s.data() + s.size()) return 0;
  if (value > (base == 10 ? 2147483647u : 0xFFFFFFFFu)) return 0;
  // A hexadecimal text is read as 32 bits, "$FFFFFFFF" as -1.
  const int64_t magnitude =
      base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(value))
                 : static_cast<int64_t>(value);
  return negative ? -magnitude : magnitude;
}

int16_t Cut(int64_t whole) {
  return static_cast<int16_t>(static_cast<uint16_t>(whole));
}

int16_t Saturated(int64_t whole) {
  return static_cast<int16_t>(whole < -32768  ? -32768
                              : whole > 32767 ? 32767
                                              : whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Str255 text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const int64_t whole = Whole(text.view());
  const int16_t value = TextToInt(text);
  FUZZ_CHECK(value == Cut(whole));
  FUZZ_CHECK(TextToSaturatedInt(text) == Saturated(whole));
  FUZZ_CHECK(TextToInt(IntToText(value)) == value);
  return 0;
}
