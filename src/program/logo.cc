#include "program/logo.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "host/shared/frame_encoder.h"
#include "support/ansi.h"
#include "support/console.h"
#include "support/runtime_error.h"

namespace {

// The banner as it goes to standard output: CP437 art with ANSI colours and
// cursor moves. A row is built from several pieces, each a line of its own:
// a piece either climbs back with ESC[A and steps right with ESC[nC, or the
// piece before it ended with ESC[A so that its CR LF returns to the same row.
// Each letter is a light blue block column, then white strokes on blue.
constexpr std::string_view kLogoPieces[] = {
    // Row 3, columns 1-14: ▄┌┐ ┬ ▄┌───┐ ▄
    "\x1b[255D\x1b[0;1;34m\xdc\x1b[44m\x1b[37m\xda\xbf \xc2\x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xda\xc4\xc4\xc4\xbf\x1b[40m \x1b[34m\xdc",
    // Row 3, columns 15-30: ──┬── ▄┌───┐ ▄┬
    "\x1b[A\x1b[14C\x1b[44m\x1b[37m\xc4\xc4\xc2\xc4\xc4\x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xda\xc4\xc4\xc4\xbf\x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xc2 \x1b[40m",
    // Row 3, columns 31-44:     ▄┌──┐  ▄┌─
    "\x1b[A\x1b[30C\x1b[44m   \x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xda\xc4\xc4\xbf \x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xda\xc4\x1b[40m",
    // Row 3, columns 45-55: ───┐ ▄┐   ┌
    "\x1b[A\x1b[44C\x1b[44m\xc4\xc4\xc4\xbf\x1b[40m "
    "\x1b[34m\xdc\x1b[44m\x1b[37m\xbf   \xda\x1b[40m",
    // Row 4, columns 1-16: █││ │ █│   │ █
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3\xb3 \xb3\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3   \xb3\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m  \x1b[40m\x1b[A",
    // Row 4, columns 17-35: │   █│   │ █│     █
    "\x1b[16C\x1b[44m\xb3  \x1b[40m \x1b[34m\xdb\x1b[44m\x1b[37m\xb3   "
    "\xb3\x1b[40m \x1b[34m\xdb\x1b[44m\x1b[37m\xb3    \x1b[40m "
    "\x1b[34m\xdb\x1b[40m\x1b[A",
    // Row 4, columns 36-50: ├──┴┐ █│    │ █
    "\x1b[35C\x1b[44m\x1b[37m\xc3\xc4\xc4\xc1\xbf\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3    \xb3\x1b[40m \x1b[34m\xdb\x1b[A",
    // Row 4, columns 51-55: └┐ ┌┘
    "\x1b[50C\x1b[44m\x1b[37m\xc0\xbf \xda\xd9\x1b[40m",
    // Row 5, columns 1-16: █│└┐│ █├───┤ █
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3\xc0\xbf\xb3\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xc3\xc4\xc4\xc4\xb4\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m  \x1b[40m\x1b[A",
    // Row 5, columns 17-35: │   █├───┤ █│     █
    "\x1b[16C\x1b[44m\xb3  \x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xc3\xc4\xc4\xc4\xb4\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3    \x1b[40m \x1b[34m\xdb\x1b[40m\x1b[A",
    // Row 5, columns 36-50: │   │ █│    │ █
    "\x1b[35C\x1b[44m\x1b[37m\xb3   \xb3\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xb3    \xb3\x1b[40m \x1b[34m\xdb\x1b[A",
    // Row 5, columns 51-55: ┌┘ └┐
    "\x1b[50C\x1b[44m\x1b[37m\xda\xd9 "
    "\xc0\xbf\x1b[1C\x1b[0;35mv\x1b[1;36m2\x1b[0;35m.\x1b[1;36m5\x1b[0;35msf",
    // Row 6, columns 1-15: █┴ └┘ █┴   ┴ █
    "\x1b[1;34m\xdb\x1b[44m\x1b[37m\xc1 \xc0\xd9\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xc1   \xc1\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m \x1b[40m\x1b[A",
    // Row 6, columns 16-31:  ┴   █┴   ┴ █└──
    "\x1b[15C\x1b[44m \xc1  \x1b[40m \x1b[34m\xdb\x1b[44m\x1b[37m\xc1   "
    "\xc1\x1b[40m \x1b[34m\xdb\x1b[44m\x1b[37m\xc0\xc4\xc4\x1b[40m\x1b[A",
    // Row 6, columns 32-48: ── █└───┘ █└────┘
    "\x1b[31C\x1b[44m\xc4\xc4\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xc0\xc4\xc4\xc4\xd9\x1b[40m "
    "\x1b[34m\xdb\x1b[44m\x1b[37m\xc0\xc4\xc4\xc4\xc4\xd9\x1b[40m\x1b[A",
    // Row 6, columns 50-55: █┘   └
    "\x1b[49C\x1b[34m\xdb\x1b[44m\x1b[37m\xd9   \xc0\x1b[40m",
    // Row 7, columns 1-55: ▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀▀
    // ▀▀▀▀▀▀
    "\x1b[34m\xdf\xdf\xdf\xdf\xdf \xdf\xdf\xdf\xdf\xdf\xdf "
    "\xdf\xdf\xdf\xdf\xdf\xdf \xdf\xdf\xdf\xdf\xdf\xdf "
    "\xdf\xdf\xdf\xdf\xdf\xdf \xdf\xdf\xdf\xdf\xdf\xdf "
    "\xdf\xdf\xdf\xdf\xdf\xdf\xdf \xdf\xdf\xdf\xdf\xdf\xdf",
    // Row 8
    "   \x1b[0;31mBirthday door for Spitfire BBS \x1b[1;37m*\x1b[31m Happy "
    "Birthday! \x1b[1;37m*\x1b[0;31m Free for every sysop",
    // Row 9
    "\x1b[0m\x1b[255D",
};

// The banner's bytes in one piece: two empty lines, then each piece and its
// line end.
constexpr size_t kLogoSize = [] {
  size_t size = 4;
  for (std::string_view piece : kLogoPieces) size += piece.size() + 2;
  return size;
}();
constexpr std::array<char, kLogoSize> kLogoBytes = [] {
  std::array<char, kLogoSize> bytes = {};
  auto end = bytes.begin();
  auto put = [&end](std::string_view part) {
    end = std::copy(part.begin(), part.end(), end);
  };
  put("\r\n\r\n");
  for (std::string_view piece : kLogoPieces) {
    put(piece);
    put("\r\n");
  }
  return bytes;
}();
constexpr std::string_view kLogo(kLogoBytes.data(), kLogoBytes.size());

// What the banner leaves on the screen and in the interpreter, cleared at the
// start of a door run; the same on every run, so drawn when the program is
// built.
struct DrawnLogo {
  Screen screen;
  AnsiState ansi;
};
constexpr DrawnLogo kDrawnLogo = [] {
  DrawnLogo drawn = {kStartScreen, {}};
  ClearCells(drawn.screen);
  for (std::string_view rest = kLogo; !rest.empty();) {
    rest.remove_prefix(AnsiFeedText(drawn.ansi, drawn.screen, rest));
  }
  return drawn;
}();
// There is no one to ring the bell when the program is built.
static_assert(!kDrawnLogo.ansi.bell);
// Apart, so that the frame can be prepared from the screen's own address.
constexpr Screen kLogoScreen = kDrawnLogo.screen;
constexpr AnsiState kLogoAnsi = kDrawnLogo.ansi;

}  // namespace

void StartupLogo(StdOutput& out) {
  Console& console = out.console;
  if (out.terminal) {
    // Cleared, drawn on and encoded when the program was built.
    console.screen = kLogoScreen;
    out.ansi = kLogoAnsi;
    console.host.ShowPrepared(console.screen, kPreparedFrame<&kLogoScreen>);
  } else {
    ClearScreen(console);
    CheckDos(StdOutWrite(out, kLogo), site::kStdOut, op::kWrite);
    // The flush is where the logo's bytes are written: a failure is a write's.
    CheckDos(StdOutFlush(out), site::kStdOut, op::kWrite);
  }
  SetForeground(console, colour::kWhite);
  SetBackground(console, colour::kBlack);
}
