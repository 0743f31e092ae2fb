// TextToInt against a parse of its own rules done another way, and
// IntToText read back by it.

#include <charconv>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/helpers.h"

namespace {

int16_t Expected(std::string_view s) {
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
  const uint16_t low = static_cast<uint16_t>(negative ? 0 - value : value);
  return static_cast<int16_t>(low);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Str255 text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const int16_t value = TextToInt(text);
  FUZZ_CHECK(value == Expected(text.view()));
  FUZZ_CHECK(TextToInt(IntToText(value)) == value);
  return 0;
}
