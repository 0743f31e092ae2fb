// The ANSI interpreter on any byte stream, from any cursor position and
// wrap mode: the cursor never leaves the screen and the parameter count
// never leaves its array.

#include <cstdint>

#include "fuzz_check.h"
#include "support/ansi.h"
#include "support/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Screen screen = StartScreen();
  screen.column = 1 + data[0] % kScreenColumns;
  screen.row = 1 + data[1] % kScreenRows;
  screen.wrap = (data[2] & 1) != 0;
  AnsiState ansi;
  constexpr int kParams = sizeof ansi.params / sizeof ansi.params[0];
  for (size_t i = 3; i < size; ++i) {
    AnsiFeed(ansi, screen, data[i]);
    FUZZ_CHECK(screen.column >= 1 && screen.column <= kScreenColumns);
    FUZZ_CHECK(screen.row >= 1 && screen.row <= kScreenRows);
    FUZZ_CHECK(ansi.count >= 0 && ansi.count < kParams);
  }
  return 0;
}
