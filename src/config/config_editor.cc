#include "config/config_editor.h"

#include <algorithm>
#include <span>

#include "base/pc_keys.h"
#include "base/str255.h"
#include "config/config_file.h"
#include "config/edit_field.h"
#include "support/runtime_error.h"

namespace {

using pc_key::kEsc;
constexpr int kValueColumn = 33;

// CP437 box characters and the background shade.
constexpr char kTopLeft = '\xDA', kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0', kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4', kVertical = '\xB3';
constexpr uint8_t kShade = 176;

constexpr const char* kTitle = "  Natalbox v2.50 (Spitfire)";

// The keys, on a row below the tallest help box that the screen leaves to
// the shade: the menu alone did not say how to save and leave.
constexpr const char* kLegend =
    " A-E: edit a setting (Enter keeps it, Esc drops it)   Esc: save and "
    "leave ";
constexpr int kLegendColumn = 3, kLegendRow = 22;

// Help boxes, one text per row from row 15 down; "" is a row without text.
constexpr const char* kHelpA[] = {
    "Please enter the path to your Spitfire work Directory!",
    "",
    "Example.. C:\\SF\\WORK",
    "",
};
constexpr const char* kHelpB[] = {
    "Please enter the path to your Spitfire display Directory",
    "",
    "Example.. C:\\SF\\DISPLAY",
    "",
};
constexpr const char* kHelpC[] = {
    "How many extra minutes would you like your users to get",
    "on their birthday.  This is a one time only amount.  If",
    "the user logs on more than one time on their birthday",
    "they will only get one 'Gift '.",
    "Example.. 30",
};
constexpr const char* kHelpD[] = {
    "Natalbox Can add to your CALLERS.LOG file showing any user who will",
    "get a Natalbox!",
    "Place a Y in this field if you do want logging.",
    "Place a N in this field if you DO NOT wan logging.",
};
constexpr const char* kHelpE[] = {
    "Natalbox can be setup to NOT give extra time to users with a security",
    "level LOWER than what you enter in this field.  If you would like all of",
    "your users to get a gift just put 1 in this field.",
    "",
};

// The menu labels, A to E.
constexpr const char* kLabels[] = {
    "Spitfire Work Path",     "SF Display Directory",   "Extray Time [Minutes]",
    "Logging in CALLERS.LOG", "Minimum Security level",
};

enum class Rule { kNone, kPath, kYesNo };

// The fields, A to E.
struct Item {
  int setting;
  int row;
  int width;
  std::span<const char* const> help;
  int help_indent;
  Rule rule;
  int blanked;  // cells cleared before the field is drawn over them
  bool hide_cursor;
};
constexpr Item kItems[] = {
    {kWorkPath, 6, 35, kHelpA, 1, Rule::kPath, 0, true},
    {kDisplayPath, 7, 35, kHelpB, 1, Rule::kPath, 0, true},
    {kExtraMinutes, 8, 5, kHelpC, 3, Rule::kNone, 0, true},
    {kLogFlag, 9, 1, kHelpD, 1, Rule::kYesNo, 5, false},
    {kMinSecurity, 10, 5, kHelpE, 1, Rule::kNone, 0, true},
};
constexpr int kItemCount = sizeof kItems / sizeof kItems[0];
constexpr int kMostHelpRows = [] {
  size_t most = 0;
  for (const Item& item : kItems) most = std::max(most, item.help.size());
  return static_cast<int>(most);
}();
constexpr int kLabelWidth = 23;

void WriteRepeated(Console& console, char c, int count) {
  for (int i = 0; i < count; ++i) ConsoleWrite(console, c);
}

// Rows of a box of `width` cells at (column, row): border, texts, border.
void DrawBox(Console& console, int column, int row, int width,
             const Str255* texts, int count) {
  MoveCursor(console, column, row);
  ConsoleWrite(console, kTopLeft);
  WriteRepeated(console, kHorizontal, width - 2);
  ConsoleWrite(console, kTopRight);
  for (int i = 0; i < count; ++i) {
    MoveCursor(console, column, row + 1 + i);
    ConsoleWrite(console, kVertical);
    ConsoleWrite(console, texts[i]);
    WriteRepeated(console, ' ', width - 2 - texts[i].size());
    ConsoleWrite(console, kVertical);
  }
  MoveCursor(console, column, row + 1 + count);
  ConsoleWrite(console, kBottomLeft);
  WriteRepeated(console, kHorizontal, width - 2);
  ConsoleWrite(console, kBottomRight);
}

void DrawTitleBox(Console& console) {
  SetForeground(console, colour::kWhite);
  SetBackground(console, colour::kBlue);
  const Str255 text = kTitle;
  DrawBox(console, 3, 1, 76, &text, 1);
}

void DrawLegend(Console& console) {
  SetForeground(console, colour::kLightGrey);
  SetBackground(console, colour::kBlack);
  MoveCursor(console, kLegendColumn, kLegendRow);
  ConsoleWrite(console, kLegend);
}

void DrawMenu(Console& console, const Config& config) {
  Str255 rows[kItemCount + 1];  // the last stays an empty text row
  for (int i = 0; i < kItemCount; ++i) {
    Str255& text = rows[i];
    text = " [";
    text.Append(static_cast<char>('A' + i));
    text.Append("] ");
    text.Append(kLabels[i]);
    while (text.size() < 5 + kLabelWidth) text.Append(' ');
    text.Append('-');
  }
  SetForeground(console, colour::kLightGrey);
  SetBackground(console, colour::kBlack);
  DrawBox(console, 2, 5, 78, rows, kItemCount + 1);
  // As they stand: a long hand-edited value runs past the border.
  SetForeground(console, colour::kWhite);
  for (const Item& item : kItems) {
    MoveCursor(console, kValueColumn, item.row);
    ConsoleWrite(console, config[item.setting]);
  }
}

void DrawHelpBox(Console& console, const Item& item) {
  Str255 rows[kMostHelpRows];
  const int count = static_cast<int>(item.help.size());
  for (int i = 0; i < count; ++i) {
    for (int n = 0; n < item.help_indent; ++n) rows[i].Append(' ');
    rows[i].Append(item.help[i]);
  }
  SetForeground(console, colour::kWhite);
  SetBackground(console, colour::kBlack);
  DrawBox(console, 2, 14, 78, rows, count);
}

void DrawEditorScreen(Console& console, const Config& config) {
  ClearScreen(console);
  DrawBackground(console);
  DrawTitleBox(console);
  // Before the menu, which leaves the cursor after the last value.
  DrawLegend(console);
  DrawMenu(console, config);
}

// Esc, "?" and "A" to "J"; an extended key's 0 is dropped here and its
// code tested as if typed, so F7 (65) opens field A.
uint8_t ReadMenuKey(Console& console) {
  for (;;) {
    uint8_t key = GetKey(console);
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    if (key == kEsc || key == '?' || (key >= 'A' && key <= 'J')) return key;
  }
}

// Applied to whatever the field returns, the old value after Esc included.
void ApplyRule(Rule rule, Str255& value) {
  switch (rule) {
    case Rule::kNone:
      return;
    case Rule::kPath:
      if (value.size() > 3 && value[value.size() - 1] == '\\') {
        value.Truncate(value.size() - 1);
      }
      return;
    case Rule::kYesNo:
      // An empty value is neither, so it too becomes "Y".
      value = UpperCase(value);
      if (value != "Y" && value != "N") value = "Y";
      return;
  }
}

void EditItem(Console& console, const Item& item, Config& config) {
  DrawHelpBox(console, item);
  SetCursorVisible(console, true);
  MoveCursor(console, kValueColumn, item.row);
  if (item.blanked > 0) {
    WriteRepeated(console, ' ', item.blanked);
    MoveCursor(console, kValueColumn, item.row);
  }
  // On Esc the field gives back the old value, stored like any other.
  bool escaped;
  Str255& value = config[item.setting];
  value = EditField(console, FieldSettings{}, value, item.width, &escaped);
  ApplyRule(item.rule, value);
  if (item.hide_cursor) SetCursorVisible(console, false);
}

}  // namespace

void DrawBackground(Console& console) {
  ClearScreen(console);
  SetForeground(console, colour::kBlue);
  SetBackground(console, colour::kBlack);
  // Cells, not text, so the last cell of row 25 does not scroll the screen.
  FillScreen(console, kShade);
}

void ConfigEditor(Console& console, FileSystem& fs) {
  Config config;
  DrawBackground(console);
  if (!ConfigFileExists(fs, site::kEditorConfigCheck))
    CreateDefaultConfig(fs, config);
  LoadConfig(fs, config);
  SetForeground(console, colour::kWhite);
  SetBackground(console, colour::kBlack);
  bool done = false;
  while (!done) {
    DrawEditorScreen(console, config);
    const uint8_t key = ReadMenuKey(console);
    if (key == kEsc) {
      done = true;
    } else if (key >= 'A' && key < 'A' + kItemCount) {
      EditItem(console, kItems[key - 'A'], config);
    } else {
      // "?" and "F" to "J": the redraw also wipes what others wrote there.
      RepaintScreen(console);
    }
  }
  // Esc was the last word: a break from here on neither stops the save nor
  // tells the BBS that nothing was saved.
  IgnoreBreakKey(console);
  SaveConfig(fs, config);
  // The menu and the field both leave the colours at white on black.
  ClearScreen(console);
  ConsoleWrite(console, "Thank you for using Natalbox!");
  ConsoleEndLine(console);
}
