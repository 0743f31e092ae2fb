#include "config/edit_field.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "testing/fake_console.h"

namespace {

using namespace keys;  // NOLINT: the scripts read as key names

constexpr int kStart = 33;
constexpr int kRow = 6;
constexpr uint8_t kAround = 0x07;   // light grey on black, the screen's
constexpr uint8_t kInField = 0x1F;  // white on blue
constexpr uint8_t kAfter = 0x0F;    // white on black

struct Result {
  std::string value;
  bool escaped = false;
  // The cursor's offset in the field at each wait for a key, then at the end.
  std::vector<int> cursor;
  bool used_up = false;
  std::string shown;  // the field's cells at the end, one past it too
  std::vector<uint8_t> attrs;
  uint8_t current_attr = 0;
};

Result EditOnce(const std::string& init, int width,
                const std::vector<int>& script,
                const FieldSettings& settings = {}) {
  FakeConsole fake(script);
  Console& console = fake.console;
  ClearScreen(console);  // light grey on black
  MoveCursor(console, kStart, kRow);
  Result r;
  bool escaped = false;
  r.value = std::string(
      EditField(console, settings, Str255(init), width, &escaped).view());
  r.escaped = escaped;
  for (const Screen& s : fake.host.waits) {
    r.cursor.push_back(s.column - kStart);
    EXPECT_EQ(s.row, kRow);
  }
  r.cursor.push_back(CursorColumn(console) - kStart);
  EXPECT_EQ(CursorRow(console), kRow);
  r.used_up = fake.host.used_up();
  const Screen& s = fake.screen();
  r.shown = ScreenText(s, kStart, kRow, width + 1);
  for (int c = kStart - 1; c <= kStart + width; ++c) {
    r.attrs.push_back(ScreenAttr(s, c, kRow));
  }
  r.current_attr = s.current_attr;
  return r;
}

struct Case {
  const char* what;
  std::string init;
  int width;
  std::vector<int> keys;
  std::string value;
  bool escaped;
  std::string shown;        // the field's cells at the end
  std::vector<int> cursor;  // at each wait for a key, then at the end
};

// Every case ends with a key that returns; the field stays drawn in white on
// blue between cells of the surrounding colour, and leaves white on black.
void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  const Result r = EditOnce(c.init, c.width, c.keys);
  EXPECT_EQ(r.value, c.value);
  EXPECT_EQ(r.escaped, c.escaped);
  EXPECT_EQ(r.cursor, c.cursor);
  EXPECT_TRUE(r.used_up);
  EXPECT_EQ(r.shown, c.shown + " ");
  std::vector<uint8_t> attrs(c.width + 2, kInField);
  attrs.front() = attrs.back() = kAround;
  EXPECT_EQ(r.attrs, attrs);
  EXPECT_EQ(r.current_attr, kAfter);
}

TEST(EditFieldTest, FirstKeyReplacesKeepsOrEmpties) {
  const Case kCases[] = {
      {"Enter keeps the old value, spaces and all",
       "ab  ",
       10,
       Keys({kEnter}),
       "ab  ",
       false,
       "ab        ",
       {0, 0}},
      {"Esc first", "abc", 10, Keys({kEsc}), "abc", true, "abc       ", {0, 0}},
      {"a typed character replaces the value",
       "abc",
       10,
       Keys({"X", kEnter}),
       "X",
       false,
       "X         ",
       {0, 1, 1}},
      {"Backspace empties; empty never replaces",
       "abc",
       10,
       Keys({kBackspace, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"Del empties",
       "abc",
       10,
       Keys({kDel, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"Left empties",
       "abc",
       10,
       Keys({kLeft, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"Home empties",
       "abc",
       10,
       Keys({kHome, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"a function key empties",
       "abc",
       10,
       Keys({kF1, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"Tab empties",
       "abc",
       10,
       Keys({kTab, kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"~ cannot be typed: it empties",
       "abc",
       10,
       Keys({"~", kEnter}),
       "abc",
       false,
       "          ",
       {0, 0, 0}},
      {"after emptying, typing starts afresh",
       "abc",
       10,
       Keys({kDel, "Z", kEnter}),
       "Z",
       false,
       "Z         ",
       {0, 0, 1, 1}},
      {"Right keeps the value, cursor after its first character",
       "abc",
       10,
       Keys({kRight, kEnter}),
       "abc",
       false,
       "abc       ",
       {0, 1, 1}},
      {"Right, then typing overwrites the second character",
       "abc",
       10,
       Keys({kRight, "X", kEnter}),
       "aXc",
       false,
       "aXc       ",
       {0, 1, 2, 2}},
      {"Ins keeps the value, cursor on the first cell, inserting",
       "abc",
       10,
       Keys({kIns, "X", kEnter}),
       "Xabc",
       false,
       "Xabc      ",
       {0, 0, 1, 1}},
      {"Esc after edits gives back the old value",
       "abc",
       10,
       Keys({"X", "Y", kEsc}),
       "abc",
       true,
       "XY        ",
       {0, 1, 2, 2}},
  };
  for (const Case& c : kCases) Check(c);
}

TEST(EditFieldTest, EditingKeys) {
  const Case kCases[] = {
      {"spaces only give an empty result",
       "abc",
       10,
       Keys({" ", " ", " ", kEnter}),
       "",
       false,
       "          ",
       {0, 1, 2, 3, 3}},
      {"trailing spaces go, leading ones stay",
       "abc",
       10,
       Keys({" ", "a", "b", " ", kEnter}),
       " ab",
       false,
       " ab       ",
       {0, 1, 2, 3, 4, 4}},
      {"overwrite on the last cell of a full field replaces it",
       "abc",
       3,
       Keys({kRight, kRight, "X", "Y", kEnter}),
       "abY",
       false,
       "abY",
       {0, 1, 2, 2, 2, 2}},
      {"insert into a full field pushes the last character out",
       "abc",
       3,
       Keys({kIns, "X", kEnter}),
       "Xab",
       false,
       "Xab",
       {0, 0, 1, 1}},
      {"Ins twice is overwrite again",
       "abc",
       10,
       Keys({kIns, kIns, "X", kEnter}),
       "Xbc",
       false,
       "Xbc       ",
       {0, 0, 0, 1, 1}},
      {"Right at the end appends a space, not on the last cell",
       "ab",
       4,
       Keys({kRight, kRight, kRight, kRight, "X", kEnter}),
       "ab X",
       false,
       "ab X",
       {0, 1, 2, 3, 3, 3, 3}},
      {"a space appended by Right is trimmed",
       "ab",
       4,
       Keys({kRight, kRight, kRight, kEnter}),
       "ab",
       false,
       "ab  ",
       {0, 1, 2, 3, 3}},
      {"Backspace deletes left of the cursor",
       "abc",
       10,
       Keys({kRight, kRight, kBackspace, kEnter}),
       "ac",
       false,
       "ac        ",
       {0, 1, 2, 1, 1}},
      {"Backspace on the first cell does nothing",
       "abc",
       10,
       Keys({kRight, kLeft, kBackspace, kEnter}),
       "abc",
       false,
       "abc       ",
       {0, 1, 0, 0, 0}},
      {"Del deletes under the cursor, which stays",
       "abc",
       10,
       Keys({kRight, kDel, kEnter}),
       "ac",
       false,
       "ac        ",
       {0, 1, 1, 1}},
      {"Del past the end does nothing",
       "abc",
       10,
       Keys({kRight, kRight, kRight, kDel, kEnter}),
       "abc",
       false,
       "abc       ",
       {0, 1, 2, 3, 3, 3}},
      {"Left stops on the first cell",
       "abc",
       10,
       Keys({kRight, kLeft, kLeft, "X", kEnter}),
       "Xbc",
       false,
       "Xbc       ",
       {0, 1, 0, 0, 1, 1}},
      {"~, control codes and codes from 128 are not typed",
       "abc",
       10,
       Keys({kRight, "~", "\x01", 130, kEnter}),
       "abc",
       false,
       "abc       ",
       {0, 1, 1, 1, 1, 1}},
      {"other extended keys only redraw",
       "abc",
       10,
       Keys({kRight, kF1, kHome, kUp, kEnter}),
       "abc",
       false,
       "abc       ",
       {0, 1, 1, 1, 1, 1}},
      {"punctuation up to } is typed",
       "",
       10,
       Keys({"}", "!", "{", kEnter}),
       "}!{",
       false,
       "}!{       ",
       {0, 1, 2, 3, 3}},
  };
  for (const Case& c : kCases) Check(c);
}

TEST(EditFieldTest, StatesAtTheFieldsEdges) {
  const std::string long40 = "0123456789012345678901234567890123456789";
  const Case kCases[] = {
      {"a long value shows cut and returns whole on Enter",
       long40,
       35,
       Keys({kEnter}),
       long40,
       false,
       long40.substr(0, 35),
       {0, 0}},
      // Each key of the loop, Enter too, drops one character.
      {"after Right a long value loses one character a key",
       long40,
       35,
       Keys({kRight, kLeft, kRight, kEnter}),
       long40.substr(0, 37),
       false,
       long40.substr(0, 35),
       {0, 1, 0, 1, 1}},
      {"width 1: the second character straight after the first is dropped",
       "Y",
       1,
       Keys({"N", "Y", kEnter}),
       "N",
       false,
       "N",
       {0, 1, 0, 0}},
      // Left empties the field; Right on its only cell appends no blank,
      // so the empty text leaves the old value.
      {"width 1: Left, Right, Enter keeps the old value",
       "Y",
       1,
       Keys({kLeft, kRight, kEnter}),
       "Y",
       false,
       " ",
       {0, 0, 0, 0}},
      {"width 1: the third character replaces",
       "Y",
       1,
       Keys({"N", "Y", "X", kEnter}),
       "X",
       false,
       "X",
       {0, 1, 0, 0, 0}},
      // The cursor stands one past the empty text; typing appends one cell
      // left of it until Backspace brings it back, first only moving it.
      {"Right first on an empty field",
       "",
       10,
       Keys({kRight, "a", "b", kBackspace, kBackspace, kEnter}),
       "a",
       false,
       "a         ",
       {0, 1, 2, 3, 2, 1, 1}},
      {"Backspace on the empty text leaves the cursor past it",
       "",
       10,
       Keys({kRight, kBackspace, "a", kEnter}),
       "a",
       false,
       "a         ",
       {0, 1, 1, 2, 2}},
      {"Right first on an empty field, then Left",
       "",
       10,
       Keys({kRight, kLeft, "x", kEnter}),
       "x",
       false,
       "x         ",
       {0, 1, 0, 1, 1}},
      {"Right never leaves the cursor past the last cell",
       "",
       3,
       Keys({kRight, kRight, kRight, kRight, "a", kEnter}),
       "a",
       false,
       "a  ",
       {0, 1, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : kCases) Check(c);
}

// The field as wide as a text can be: inserting into its full text pushes
// the last character out and the cursor moves on by one.
TEST(EditFieldTest, InsertIntoAFullFieldOf255) {
  const std::string full(255, 'a');
  FakeConsole fake(Keys({kIns, "X", "Y", kEnter}));
  Console& console = fake.console;
  ClearScreen(console);
  bool escaped = false;
  const Str255 value =
      EditField(console, FieldSettings{}, Str255(full), 255, &escaped);
  EXPECT_EQ(value.view(), "XY" + full.substr(0, 253));
  const std::vector<Screen>& waits = fake.host.waits;
  // The cursor at each wait: on the first cell, still after Ins, then one
  // further for each character.
  const int kColumns[] = {1, 1, 2, 3};
  ASSERT_EQ(waits.size(), std::size(kColumns));
  for (size_t i = 0; i < waits.size(); ++i) {
    EXPECT_EQ(waits[i].column, kColumns[i]) << "wait " << i;
    EXPECT_EQ(waits[i].row, 1) << "wait " << i;
  }
}

TEST(EditFieldTest, SettingsAreTheCallersAndDefaultToPrintables) {
  const std::bitset<256> defaults = DefaultFieldChars();
  EXPECT_EQ(defaults.count(), 94u);
  EXPECT_TRUE(defaults[32] && defaults[125]);
  EXPECT_FALSE(defaults[31] || defaults[126] || defaults[127] || defaults[128]);
  EXPECT_EQ(FieldSettings{}.chars, defaults);

  // Digits only: a letter first empties the field, a digit is typed.
  FieldSettings digits;
  digits.chars.reset();
  for (char c = '0'; c <= '9'; ++c) digits.chars.set(c);
  Result r = EditOnce("abc", 5, Keys({"a", "5", "b", kEnter}), digits);
  EXPECT_EQ(r.value, "5");
  // The next field with the defaults takes letters again.
  r = EditOnce("abc", 5, Keys({"a", "5", "b", kEnter}));
  EXPECT_EQ(r.value, "a5b");

  // Without a space Right does nothing.
  FieldSettings no_space;
  no_space.chars.reset(' ');
  r = EditOnce("ab", 5, Keys({kRight, kRight, kRight, "c", kEnter}), no_space);
  EXPECT_EQ(r.value, "ac");

  FieldSettings upper_case;
  upper_case.upper_case = true;
  r = EditOnce("abc", 5, Keys({"x", "y", kEnter}), upper_case);
  EXPECT_EQ(r.value, "XY");

  // Without colours the field is drawn in the colours it finds.
  FieldSettings no_colours;
  no_colours.colours = false;
  r = EditOnce("abc", 5, Keys({kEnter}), no_colours);
  EXPECT_EQ(r.attrs, std::vector<uint8_t>(7, kAround));
  EXPECT_EQ(r.current_attr, kAround);
}

}  // namespace
