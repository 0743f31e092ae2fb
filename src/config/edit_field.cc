#include "config/edit_field.h"

#include "base/pc_keys.h"

namespace {

using pc_key::kBackspace;
using pc_key::kEnter;
using pc_key::kEsc;
using pc_key::kLeft;
using pc_key::kRight;
constexpr uint8_t kIns = pc_key::kInsert;
constexpr uint8_t kDel = pc_key::kDelete;

// One call's state; positions in `text` count from 0 here, so the cursor
// stands over text[cursor_pos].
struct FieldState {
  Console& console;
  const FieldSettings& settings;
  Str255 text = {};
  int cursor_pos = 0;
  int max_len = 0;
  int start_x = 0;
  bool insert_mode = false;
};

Str255 PadRight(const Str255& text, int n) {
  Str255 out = text;
  while (out.size() < n) out.Append(' ');
  out.Truncate(n);
  return out;
}

Str255 TrimRight(const Str255& text) {
  Str255 out = text;
  int n = out.size();
  while (n > 0 && out[n - 1] == ' ') --n;
  out.Truncate(n);
  return out;
}

void DrawField(const FieldState& f) {
  Console& console = f.console;
  const bool colours = f.settings.colours;
  const int row = CursorRow(console);
  MoveCursor(console, f.start_x, row);
  if (colours) {
    SetBackground(console, colour::kBlue);
    SetForeground(console, colour::kWhite);
  }
  ConsoleWrite(console, PadRight(f.text, f.max_len));
  if (colours) {
    SetBackground(console, colour::kBlack);
    SetForeground(console, colour::kWhite);
  }
  MoveCursor(console, f.start_x + f.cursor_pos, row);
}

uint8_t ReadKey(FieldState& f) {
  uint8_t key = GetKey(f.console);
  if (f.settings.upper_case && key >= 'a' && key <= 'z') key -= 'a' - 'A';
  return key;
}

void Type(FieldState& f, uint8_t key) {
  const char c = static_cast<char>(key);
  if (!f.insert_mode) f.text.Erase(f.cursor_pos);  // none past the end
  if (f.cursor_pos <= f.text.size()) {
    f.text.Insert(f.cursor_pos, c);
  } else {
    f.text.Append(c);
  }
  if (f.cursor_pos != f.max_len) ++f.cursor_pos;
}

void Backspace(FieldState& f) {
  if (f.text.empty()) return;
  f.text.Erase(f.cursor_pos - 1);  // none on the first cell or past the end
  if (f.cursor_pos != 0) --f.cursor_pos;
}

void ExtendedKey(FieldState& f, uint8_t scan) {
  switch (scan) {
    case kRight:
      if (!f.settings.chars[' ']) return;
      if (f.cursor_pos != f.text.size()) {
        ++f.cursor_pos;
      } else if (f.cursor_pos + 1 != f.max_len) {
        f.text.Append(' ');
        ++f.cursor_pos;
      }
      return;
    case kLeft:
      // Past the end of the text (after Right first on an empty field)
      // Left only moves: the text never grows from storage past its end.
      if (f.cursor_pos > 0) --f.cursor_pos;
      return;
    case kDel:
      f.text.Erase(f.cursor_pos);  // none past the end
      return;
    case kIns:
      f.insert_mode = !f.insert_mode;
      return;
  }
}

// The text keeps to the field one character per key, so a long initial
// value kept by Right or Ins shrinks only as keys come.
void ApplyLimits(FieldState& f) {
  if (f.text.size() > f.max_len) f.text.Truncate(f.text.size() - 1);
  if (f.cursor_pos >= f.max_len) --f.cursor_pos;
}

// The first key decides between replacing the old value, keeping it for
// editing (Right, Ins) and emptying the field (everything else).
uint8_t FirstKey(FieldState& f) {
  f.cursor_pos = 1;
  const uint8_t key = ReadKey(f);
  if (key != 0) {
    if (f.settings.chars[key]) {
      f.text.Clear();
      f.text.Append(static_cast<char>(key));
    } else {
      f.text.Clear();
      f.cursor_pos = 0;
    }
    return key;
  }
  const uint8_t scan = GetKey(f.console);
  if (scan == kIns) {
    f.insert_mode = true;
    f.cursor_pos = 0;
  } else if (scan != kRight) {
    f.text.Clear();
    f.cursor_pos = 0;
  }
  return key;
}

Str255 Finish(uint8_t key, Str255 result, bool* escaped) {
  *escaped = key == kEsc;
  return result;
}

}  // namespace

std::bitset<256> DefaultFieldChars() {
  std::bitset<256> chars;
  for (int c = 32; c <= 125; ++c) chars.set(c);
  return chars;
}

Str255 EditField(Console& console, const FieldSettings& settings,
                 const Str255& init, int max_len, bool* escaped) {
  FieldState f{console, settings};
  f.text = init;
  f.max_len = max_len;
  f.start_x = CursorColumn(console);
  DrawField(f);

  uint8_t key = FirstKey(f);
  if (key == kEsc || key == kEnter) return Finish(key, init, escaped);
  DrawField(f);

  do {
    key = ReadKey(f);
    // Tested one after the other on the same value: a caller's FieldChars
    // may hold 8 or 0 as well.
    if (f.settings.chars[key]) Type(f, key);
    if (key == kBackspace) Backspace(f);
    if (key == 0) ExtendedKey(f, GetKey(console));  // never case-folded
    ApplyLimits(f);
    DrawField(f);
  } while (key != kEnter && key != kEsc);

  if (key != kEsc && !f.text.empty()) {
    return Finish(key, TrimRight(f.text), escaped);
  }
  return Finish(key, init, escaped);
}
