// The ANSI interpreter on any byte stream, from any cursor position and
// wrap mode: the cursor never leaves the screen and the parameter count
// never leaves its array. A stream taken in runs draws and ends exactly as
// the same stream taken a byte at a time, wherever the runs are cut.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/screen.h"
#include "fuzz_check.h"
#include "support/ansi.h"
#include "testing/ansi_bytewise.h"

namespace {

bool SameState(const AnsiState& a, const AnsiState& b) {
  return a.state == b.state &&
         std::memcmp(a.params, b.params, sizeof a.params) == 0 &&
         a.count == b.count && a.private_mode == b.private_mode &&
         a.saved_column == b.saved_column && a.saved_row == b.saved_row &&
         a.attr == b.attr && a.bell == b.bell;
}

bool SameScreen(const Screen& a, const Screen& b) {
  return std::memcmp(a.chars, b.chars, sizeof a.chars) == 0 &&
         std::memcmp(a.attrs, b.attrs, sizeof a.attrs) == 0 &&
         a.column == b.column && a.row == b.row &&
         a.current_attr == b.current_attr && a.wrap == b.wrap &&
         a.cursor_visible == b.cursor_visible && a.touched == b.touched;
}

// Feeds `bytes` in runs as standard output does, clearing the bell after
// each; a run stops only after a BEL. Returns whether a BEL passed.
bool FeedRuns(AnsiState& ansi, Screen& screen, std::string_view bytes) {
  bool rang = false;
  while (!bytes.empty()) {
    const size_t taken = AnsiFeedText(ansi, screen, bytes);
    FUZZ_CHECK(taken >= 1 && taken <= bytes.size());
    FUZZ_CHECK(ansi.bell ? bytes[taken - 1] == '\a' : taken == bytes.size());
    rang = rang || ansi.bell;
    ansi.bell = false;
    bytes.remove_prefix(taken);
  }
  return rang;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Screen screen = StartScreen();
  screen.column = 1 + data[0] % kScreenColumns;
  screen.row = 1 + data[1] % kScreenRows;
  screen.wrap = (data[2] & 1) != 0;
  AnsiState ansi;
  Screen run_screen = screen;
  AnsiState run_ansi = ansi;
  constexpr int kParams = sizeof ansi.params / sizeof ansi.params[0];
  for (size_t i = 3; i < size; ++i) {
    AnsiFeed(ansi, screen, data[i]);
    FUZZ_CHECK(screen.column >= 1 && screen.column <= kScreenColumns);
    FUZZ_CHECK(screen.row >= 1 && screen.row <= kScreenRows);
    FUZZ_CHECK(ansi.count >= 0 && ansi.count < kParams);
  }
  const std::string_view stream(reinterpret_cast<const char*>(data) + 3,
                                size - 3);
  const size_t cut = std::min<size_t>(data[2] >> 1, stream.size());
  // The interpreter itself never clears the bell once a BEL passed.
  const bool rang = FeedRuns(run_ansi, run_screen, stream.substr(0, cut));
  run_ansi.bell = FeedRuns(run_ansi, run_screen, stream.substr(cut)) || rang;
  FUZZ_CHECK(SameState(ansi, run_ansi));
  FUZZ_CHECK(SameScreen(screen, run_screen));
  return 0;
}
