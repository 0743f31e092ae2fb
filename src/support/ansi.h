#ifndef NATALBOX_SUPPORT_ANSI_H_
#define NATALBOX_SUPPORT_ANSI_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/screen.h"

// Larger parameters count as this.
constexpr int kAnsiMaxParamValue = 9999;

// An ANSI.SYS-style interpreter that draws a byte stream onto the screen:
// cursor moves, erase, SGR colours, save and restore, wrap on and off. All
// of it is usable in constant expressions, so that the start-up logo's
// screen is drawn by this same interpreter when the program is built.
struct AnsiState {
  static constexpr int kText = 0;
  static constexpr int kEscape = 1;
  static constexpr int kControl = 2;
  int state = kText;
  int params[16] = {};
  int count = 0;
  bool private_mode = false;
  int saved_column = 1;
  int saved_row = 1;
  // Its own colours, as the screen's current_attr changes only through
  // SetForeground and SetBackground.
  uint8_t attr = colour::kLightGrey;
  bool bell = false;  // a BEL passed; the writer rings and clears it
};

namespace ansi_internal {

constexpr int kText = AnsiState::kText;
constexpr int kEscape = AnsiState::kEscape;
constexpr int kControl = AnsiState::kControl;
constexpr int kMaxParams = std::size(AnsiState{}.params);
constexpr int kCells = kScreenRows * kScreenColumns;

// Blanks cells [from, to) in reading order, in the interpreter's colours.
constexpr void Erase(Screen& screen, uint8_t attr, int from, int to) {
  while (from < to) {
    const int row = from / kScreenColumns;
    const int column = from % kScreenColumns;
    const int n = std::min(to - from, kScreenColumns - column);
    std::fill_n(screen.chars[row] + column, n, kBlank);
    std::fill_n(screen.attrs[row] + column, n, attr);
    from += n;
  }
  screen.touched = true;
}

constexpr int CursorIndex(const Screen& screen) {
  return (screen.row - 1) * kScreenColumns + screen.column - 1;
}

constexpr void Store(AnsiState& ansi, Screen& screen, uint8_t byte) {
  // The interpreter writes and scrolls in its own colours.
  const uint8_t console_attr = screen.current_attr;
  screen.current_attr = ansi.attr;
  if (byte == '\n') {
    LineFeed(screen);
  } else if (!screen.wrap && screen.column == kScreenColumns) {
    // Without wrapping the last column takes every further character.
    screen.chars[screen.row - 1][kScreenColumns - 1] = byte;
    screen.attrs[screen.row - 1][kScreenColumns - 1] = ansi.attr;
    screen.touched = true;
  } else {
    StoreByte(screen, byte);
  }
  screen.current_attr = console_attr;
}

constexpr void SelectGraphics(AnsiState& ansi) {
  for (int i = 0; i <= ansi.count; ++i) {
    const int p = ansi.params[i];
    if (p == 0) {
      ansi.attr = colour::kLightGrey;
    } else if (p == 1) {
      ansi.attr |= 0x08;
    } else if (p == 5) {
      ansi.attr |= 0x80;
    } else if (p >= 30 && p <= 37) {
      ansi.attr = (ansi.attr & 0xF8) | kPcAnsiColour[p - 30];
    } else if (p >= 40 && p <= 47) {
      ansi.attr = (ansi.attr & 0x8F) | (kPcAnsiColour[p - 40] << 4);
    }
  }
}

// ESC[J with 0, 1 or 2: from the cursor, up to it, the whole screen.
constexpr void EraseInDisplay(AnsiState& ansi, Screen& screen, int p0) {
  if (p0 == 2) {
    Erase(screen, ansi.attr, 0, kCells);
    screen.row = screen.column = 1;
  } else if (p0 == 1) {
    Erase(screen, ansi.attr, 0, CursorIndex(screen) + 1);
  } else if (p0 == 0) {
    Erase(screen, ansi.attr, CursorIndex(screen), kCells);
  }
}

// ESC[K likewise within the cursor's row.
constexpr void EraseInLine(AnsiState& ansi, Screen& screen, int p0) {
  const int line = (screen.row - 1) * kScreenColumns;
  if (p0 == 0) {
    Erase(screen, ansi.attr, CursorIndex(screen), line + kScreenColumns);
  } else if (p0 == 1) {
    Erase(screen, ansi.attr, line, CursorIndex(screen) + 1);
  } else if (p0 == 2) {
    Erase(screen, ansi.attr, line, line + kScreenColumns);
  }
}

constexpr void Execute(AnsiState& ansi, Screen& screen, uint8_t final) {
  const int p0 = ansi.params[0];
  const int p1 = ansi.count >= 1 ? ansi.params[1] : 0;
  const int n = std::max(p0, 1);  // a count of 0 or none moves by one
  switch (final) {
    case 'A':
      screen.row = std::max(screen.row - n, 1);
      break;
    case 'B':
      screen.row = std::min(screen.row + n, kScreenRows);
      break;
    case 'C':
      screen.column = std::min(screen.column + n, kScreenColumns);
      break;
    case 'D':
      screen.column = std::max(screen.column - n, 1);
      break;
    case 'H':
    case 'f':
      screen.row = std::clamp(p0, 1, kScreenRows);
      screen.column = std::clamp(p1, 1, kScreenColumns);
      break;
    case 'J':
      EraseInDisplay(ansi, screen, p0);
      break;
    case 'K':
      EraseInLine(ansi, screen, p0);
      break;
    case 'm':
      SelectGraphics(ansi);
      break;
    case 's':
      ansi.saved_column = screen.column;
      ansi.saved_row = screen.row;
      break;
    case 'u':
      screen.column = std::clamp(ansi.saved_column, 1, kScreenColumns);
      screen.row = std::clamp(ansi.saved_row, 1, kScreenRows);
      break;
    case 'h':
    case 'l':
      if (ansi.private_mode && p0 == 7) screen.wrap = final == 'h';
      break;
  }
}

constexpr void Text(AnsiState& ansi, Screen& screen, uint8_t byte) {
  switch (byte) {
    case 27:
      ansi.state = kEscape;
      return;
    case 7:
      ansi.bell = true;
      return;
    case 8:
      if (screen.column > 1) --screen.column;
      return;
    case 9:
      // DOS expands a tab into blanks up to the next multiple of eight.
      for (int blanks = 8 - (screen.column - 1) % 8; blanks > 0; --blanks) {
        Store(ansi, screen, ' ');
      }
      return;
    case 10:
      Store(ansi, screen, '\n');
      return;
    case 13:
      screen.column = 1;
      return;
  }
  Store(ansi, screen, byte);
}

constexpr void BeginControl(AnsiState& ansi) {
  ansi.state = kControl;
  std::fill(std::begin(ansi.params), std::end(ansi.params), 0);
  ansi.count = 0;
  ansi.private_mode = false;
}

constexpr void NextParam(AnsiState& ansi) {
  if (ansi.count < kMaxParams - 1) ++ansi.count;
}

constexpr uint8_t ByteAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

constexpr bool IsDigit(uint8_t byte) {
  return static_cast<unsigned>(byte - '0') < 10;
}

// Printable bytes that land in the cursor's row without wrapping: stored as
// one run, up to the column before the last, whose byte may wrap or scroll.
// Returns how many it took, 0 when the first byte is none of them.
constexpr size_t StoreTextRun(const AnsiState& ansi, Screen& screen,
                              std::string_view bytes) {
  if (ansi.state != kText || screen.column == kScreenColumns) return 0;
  // Locals, as a store into the screen may alias any field.
  uint8_t* const chars = screen.chars[screen.row - 1];
  uint8_t* const attrs = screen.attrs[screen.row - 1];
  const uint8_t attr = ansi.attr;
  int column = screen.column - 1;
  size_t taken = 0;
  while (taken < bytes.size() && ByteAt(bytes, taken) >= 0x20 &&
         column < kScreenColumns - 1) {
    chars[column] = ByteAt(bytes, taken);
    attrs[column] = attr;
    ++column;
    ++taken;
  }
  if (taken == 0) return 0;
  screen.column = column + 1;
  screen.touched = true;
  return taken;
}

// The digits of a control sequence's parameter; returns how many it took.
constexpr size_t TakeDigits(AnsiState& ansi, std::string_view bytes) {
  if (ansi.state != kControl) return 0;
  int value = ansi.params[ansi.count];
  size_t taken = 0;
  while (taken < bytes.size() && IsDigit(ByteAt(bytes, taken))) {
    value =
        std::min(value * 10 + (ByteAt(bytes, taken) - '0'), kAnsiMaxParamValue);
    ++taken;
  }
  ansi.params[ansi.count] = value;
  return taken;
}

}  // namespace ansi_internal

// Every byte that is not plain text short of the last column or a digit of a
// control sequence.
constexpr void AnsiStep(AnsiState& ansi, Screen& screen, uint8_t byte) {
  using namespace ansi_internal;  // NOLINT: the interpreter's own pieces
  switch (ansi.state) {
    case kText:
      Text(ansi, screen, byte);
      return;
    case kEscape:
      if (byte == '[') {
        BeginControl(ansi);
        return;
      }
      // Only control sequences are understood; a lone Esc is dropped.
      ansi.state = kText;
      Text(ansi, screen, byte);
      return;
  }
  if (byte == ';') {
    NextParam(ansi);
  } else if (byte == '?') {
    ansi.private_mode = true;
  } else if (byte >= 0x20 && byte <= 0x3F) {
    // Other parameter and intermediate bytes change nothing here.
  } else if (byte >= 0x40 && byte <= 0x7E) {
    ansi.state = kText;
    Execute(ansi, screen, byte);
  } else {
    // Any other byte breaks the sequence off and is shown as text.
    ansi.state = kText;
    Text(ansi, screen, byte);
  }
}

// Draws a run of bytes, up to and including a BEL that sets the bell;
// returns how many bytes it took.
constexpr size_t AnsiFeedText(AnsiState& ansi, Screen& screen,
                              std::string_view bytes) {
  using namespace ansi_internal;  // NOLINT: the interpreter's own pieces
  std::string_view rest = bytes;
  while (!rest.empty()) {
    if (const size_t text = StoreTextRun(ansi, screen, rest)) {
      rest.remove_prefix(text);
    } else if (const size_t digits = TakeDigits(ansi, rest)) {
      rest.remove_prefix(digits);
    } else {
      const uint8_t byte = ByteAt(rest, 0);
      rest.remove_prefix(1);
      AnsiStep(ansi, screen, byte);
      if (ansi.bell) break;
    }
  }
  return bytes.size() - rest.size();
}

#endif  // NATALBOX_SUPPORT_ANSI_H_
