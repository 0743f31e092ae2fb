/*
 * Interprets a byte stream with ANSI control sequences and applies it to a Screen. AnsiState
 * carries the parse state, parameters, colours and saved cursor between calls, so a sequence may
 * be split across two feeds. AnsiFeedText takes text runs, digits, separators and colour changes
 * itself and passes the remaining bytes to AnsiStep, which stores text or runs a finished sequence
 * through Execute. Screen rows and columns count from 1, while the cell arrays are indexed from 0.
 */
#include "support/ansi.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kText = AnsiState::kText;
constexpr int kEscape = AnsiState::kEscape;
constexpr int kControl = AnsiState::kControl;
constexpr int kMaxParams = sizeof(AnsiState::params) / sizeof(int);

// Blanks cells [from, to) in reading order, in the interpreter's colours.
void Erase(Screen& screen, uint8_t attr, int from, int to) {
  std::memset(&screen.chars[0][0] + from, ' ', to - from);
  std::memset(&screen.attrs[0][0] + from, attr, to - from);
  screen.touched = true;
}

// Zero-based index of the cursor's cell in reading order, matching Erase. With 80 columns, row 2
// column 5 gives 80 + 4 = 84.
int CursorIndex(const Screen& screen) {
  return (screen.row - 1) * kScreenColumns + screen.column - 1;
}

void Store(AnsiState& ansi, Screen& screen, uint8_t byte) {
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
  // Put back so that whatever else writes to this screen keeps its own colour.
  screen.current_attr = console_attr;
}

void SelectGraphics(AnsiState& ansi) {
  // The count is the index of the last parameter, so the loop runs at least once: a bare "m" sees
  // the zeroed first parameter and resets the colours. Codes apply left to right, so "1;0" ends
  // plain.
  for (int i = 0; i <= ansi.count; ++i) {
    const int p = ansi.params[i];
    if (p == 0) {
      ansi.attr = colour::kLightGrey;
    } else if (p == 1) {
      ansi.attr |= 0x08;
    } else if (p == 5) {
      ansi.attr |= 0x80;
    } else if (p >= 30 && p <= 37) {
      // 0xF8 clears the low three bits and keeps background, intensity and blink, so 0x0F leaves
      // 0x08 for the new colour to join.
      ansi.attr = (ansi.attr & 0xF8) | kPcAnsiColour[p - 30];
    } else if (p >= 40 && p <= 47) {
      // 0x8F clears bits 4 to 6 only, leaving blink and the foreground as they were.
      ansi.attr = (ansi.attr & 0x8F) | (kPcAnsiColour[p - 40] << 4);
    }
  }
}

void Execute(AnsiState& ansi, Screen& screen, uint8_t final) {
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
      // A missing or zero coordinate clamps to 1, so a bare "H" homes the cursor.
      screen.row = std::clamp(p0, 1, kScreenRows);
      screen.column = std::clamp(p1, 1, kScreenColumns);
      break;
    case 'J':
      if (p0 == 2) {
        Erase(screen, ansi.attr, 0, kScreenRows * kScreenColumns);
        // Of the three screen erasures only this one moves the cursor.
        screen.row = screen.column = 1;
      } else if (p0 == 1) {
        // The end is exclusive, so adding 1 blanks the cursor's own cell too.
        Erase(screen, ansi.attr, 0, CursorIndex(screen) + 1);
      } else if (p0 == 0) {
        Erase(screen, ansi.attr, CursorIndex(screen),
              kScreenRows * kScreenColumns);
      }
      break;
    case 'K': {
      const int line = (screen.row - 1) * kScreenColumns;
      if (p0 == 0) {
        Erase(screen, ansi.attr, CursorIndex(screen), line + kScreenColumns);
      } else if (p0 == 1) {
        Erase(screen, ansi.attr, line, CursorIndex(screen) + 1);
      } else if (p0 == 2) {
        Erase(screen, ansi.attr, line, line + kScreenColumns);
      }
      break;
    }
    case 'm':
      SelectGraphics(ansi);
      break;
    case 's':
      ansi.saved_column = screen.column;
      ansi.saved_row = screen.row;
      break;
    case 'u':
      // Clamped so that the cursor stays on the screen whatever the saved values hold.
      screen.column = std::clamp(ansi.saved_column, 1, kScreenColumns);
      screen.row = std::clamp(ansi.saved_row, 1, kScreenRows);
      break;
    case 'h':
    case 'l':
      // Only the private form with "?" counts: "?7h" turns wrapping on and "?7l" turns it off.
      if (ansi.private_mode && p0 == 7) screen.wrap = final == 'h';
      break;
  }
}

void Text(AnsiState& ansi, Screen& screen, uint8_t byte) {
  switch (byte) {
    case 27:
      ansi.state = kEscape;
      return;
    case 7:
      ansi.bell = true;
      return;
    case 8:
      // Moves without erasing and stops at column 1 rather than going back a row.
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

// Clears what the previous sequence left; without this, old parameters would leak into one that
// omits them.
void BeginControl(AnsiState& ansi) {
  ansi.state = kControl;
  std::fill(std::begin(ansi.params), std::end(ansi.params), 0);
  ansi.count = 0;
  ansi.private_mode = false;
}

void NextParam(AnsiState& ansi) {
  // Stops at the last slot, so the count is always a valid index into the parameters however many
  // separators arrive.
  if (ansi.count < kMaxParams - 1) ++ansi.count;
}

}  // namespace

void AnsiStep(AnsiState& ansi, Screen& screen, uint8_t byte) {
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
      // The state is already back to text, so a second Esc here can start a sequence of its own.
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
    // A final byte ends the sequence even when Execute has no case for it.
    ansi.state = kText;
    Execute(ansi, screen, byte);
  } else {
    // Any other byte breaks the sequence off and is shown as text.
    ansi.state = kText;
    Text(ansi, screen, byte);
  }
}

// Returns how many bytes were taken, which is fewer than given when a bell stops the loop. The
// caller goes on from there; nothing here clears the bell flag.
size_t AnsiFeedText(AnsiState& ansi, Screen& screen, std::string_view bytes) {
  const auto* const begin = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const uint8_t* p = begin;
  // Text runs and colour sequences are taken here, the rest through AnsiStep.
  while (p != end) {
    const uint8_t byte = *p;
    switch (ansi.state) {
      case kText:
        // The run stops short of the last column, where Store has to decide between wrapping and
        // overwriting.
        if (byte >= 0x20 && screen.column < kScreenColumns) {
          // Locals, as a store into the screen may alias any field.
          uint8_t* const chars = screen.chars[screen.row - 1];
          uint8_t* const attrs = screen.attrs[screen.row - 1];
          const uint8_t attr = ansi.attr;
          int column = screen.column - 1;
          do {
            chars[column] = *p;
            attrs[column] = attr;
            ++column;
            ++p;
          } while (p != end && *p >= 0x20 && column < kScreenColumns - 1);
          // Back to counting from 1. With 80 columns a run ends at column 80 at most, the cell
          // there still unwritten by it.
          screen.column = column + 1;
          screen.touched = true;
          continue;
        }
        if (byte == 27) {
          ansi.state = kEscape;
          ++p;
          continue;
        }
        break;
      case kEscape:
        if (byte == '[') {
          BeginControl(ansi);
          ++p;
          continue;
        }
        break;
      default:
        // The unsigned cast turns bytes below '0' into large values, so one comparison tests both
        // ends of the range.
        if (static_cast<unsigned>(byte - '0') < 10) {
          // Starts from the stored value, so a number split between calls continues: "12" and then
          // "3" gives 123.
          int value = ansi.params[ansi.count];
          do {
            // Capped after each digit, so a long string of digits cannot keep growing the value.
            value = std::min(value * 10 + (*p - '0'), kAnsiMaxParamValue);
            ++p;
          } while (p != end && static_cast<unsigned>(*p - '0') < 10);
          ansi.params[ansi.count] = value;
          continue;
        }
        if (byte == ';') {
          NextParam(ansi);
          ++p;
          continue;
        }
        if (byte == 'm') {
          ansi.state = kText;
          SelectGraphics(ansi);
          ++p;
          continue;
        }
        break;
    }
    // Advanced before the step, so a bell byte counts as taken and does not ring again on the next
    // call.
    ++p;
    AnsiStep(ansi, screen, byte);
    if (ansi.bell) break;
  }
  return p - begin;
}
