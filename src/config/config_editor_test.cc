/*
 * Runs the whole program with "/C" against a fake console and a real temporary directory, then
 * checks the bytes left on disk and the screens shown on the way. RunEditor does this work: a test
 * hands it a starting file and a key script, and gets back an EditorRun with the exit status, the
 * file and a copy of the screen at each wait for a key. The file tests go through CheckSaved,
 * which compares whole files; the screen tests pick a wait by its index. That index follows from
 * the script, so adding or dropping a key shifts the screens a test looks at.
 */
#include "config/config_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_file_system.h"
#include "program/program.h"
#include "testing/fake_console.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

using namespace keys;  // NOLINT: the scripts read as key names

// Spelt out here a second time, apart from the table the program writes from, so that a changed
// default or line ending shows up as a failure.
const char kDefaults[] = "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n";

// Copies of what a run leaves behind, so a test can look at them after the directory and the fake
// console are gone. The status starts at -1, which no test here expects, so a run that never set
// it cannot pass for a good one.
struct EditorRun {
  int status = -1;
  std::string names;  // the files in the directory afterwards
  std::string file;   // the configuration file's bytes afterwards
  // One screen per wait for a key: waits[0] is the first menu, before the script has typed
  // anything.
  std::vector<Screen> waits;
  Screen end;
};

// Runs the editor in a fresh directory, with `initial` as "natalbox.cfg"
// unless it is null.
EditorRun RunEditor(const char* initial, const std::vector<int>& script) {
  TempDir dir;
  if (initial != nullptr) dir.Write("natalbox.cfg", initial);
  EditorRun run;
  {
    FakeConsoleHost host(script);
    const char* argv[] = {"natalbox", "/C"};
    HostFileSystem disk;
    StdOutBytes out;
    run.status = RunProgram(Platform{disk, host, SystemDate, out},
                            CommandLine{2, argv}, false);
    // Keys left over would mean the editor ended early, and the later checks would be judging a
    // shorter run than the script describes.
    EXPECT_TRUE(host.used_up());
    // Copied inside the block, since the host is destroyed at its closing brace.
    run.waits = host.waits;
    run.end = host.shown;
  }
  run.names = dir.List();
  // The name is read in the spelling the file was made with, because the host's disk may tell
  // upper from lower case. A file written by the test keeps "natalbox.cfg" even though the program
  // saves as "natalbox.CFG"; a file the program creates gets the latter.
  run.file = dir.Read(initial != nullptr ? "natalbox.cfg" : "natalbox.CFG");
  return run;
}

std::string Cells(const Screen& s, int row) {
  return ScreenText(s, 1, row, kScreenColumns);
}
// Rows count from 1 as on the console, while the attrs array counts from 0. The attribute bytes
// are returned as a string so that a row can be compared with Repeat pieces.
std::string Attrs(const Screen& s, int row) {
  return std::string(reinterpret_cast<const char*>(s.attrs[row - 1]),
                     kScreenColumns);
}
std::string Repeat(char c, int n) { return std::string(n, c); }
std::string Pad(std::string text, int n) {
  // The resize also cuts a text longer than n, so a row built from it has a fixed width whatever
  // the text.
  text.resize(n, ' ');
  return text;
}

const char kShade = '\xB0';
const std::string kShadeRow = Repeat(kShade, 80);
const std::string kShadeAttrs = Repeat('\x01', 80);

// A row of a box from column 2 to 79 on the shade.
std::string BoxRow(const std::string& text) {
  // The brackets matter: kShade is a char, and adding it directly to a literal would be pointer
  // arithmetic instead of joining text. The cells add up to the full row: 1 shade, 1 border, 76
  // text, 1 border, 1 shade.
  return kShade + ("\xB3" + Pad(text, 76) + "\xB3") + kShade;
}
const std::string kBoxTop =
    kShade + ("\xDA" + Repeat('\xC4', 76) + "\xBF") + kShade;
const std::string kBoxBottom =
    kShade + ("\xC0" + Repeat('\xC4', 76) + "\xD9") + kShade;

// One run of the editor and the whole file expected after it.
struct FileCase {
  const char* what;
  const char* initial;  // null: no file
  std::vector<int> keys;
  std::string saved;
};

void CheckSaved(const FileCase& c) {
  SCOPED_TRACE(c.what);
  const EditorRun run = RunEditor(c.initial, c.keys);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.file, c.saved);
  // List gives each name with a space after it, so this also checks that the directory holds a
  // single file: saving must not leave a second one in the other spelling.
  EXPECT_EQ(run.names, c.initial ? "natalbox.cfg " : "natalbox.CFG ");
}

TEST(ConfigEditorTest, FileIsCreatedReadAndSavedWholeOnEsc) {
  const FileCase kCases[] = {
      {"no file: the defaults", nullptr, Keys({kEsc}), kDefaults},
      {"short file: missing lines saved empty", "X\r\n", Keys({kEsc}),
       "X\r\n\r\n\r\n\r\n\r\n"},
      {"lines after the fifth are gone", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
       Keys({kEsc}), "1\r\n2\r\n3\r\n4\r\n5\r\n"},
      {"every field edited", nullptr,
       Keys({"A", "D:\\WORK", kEnter, "b", "D:\\SHOW", kEnter, "C", "45",
             kEnter, "D", "n", kEnter, "e", "10", kEnter, kEsc}),
       "D:\\WORK\r\nD:\\SHOW\r\n45\r\nN\r\n10\r\n"},
      {"an extended key's code is tested as a character: F7 opens A", nullptr,
       Keys({kF7, "E:\\W", kEnter, kEsc}),
       "E:\\W\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n"},
      {"?, F to J and other keys open nothing", kDefaults,
       Keys({"?", "F", "g", "H", "I", "J", "K", "z", "1", kEnter, kF1, " ", "x",
             kEsc}),
       kDefaults},
      {"C and E take letters", kDefaults,
       Keys({"C", "abc", kEnter, "E", "x1", kEnter, kEsc}),
       "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\nabc\r\nY\r\nx1\r\n"},
  };
  for (const FileCase& c : kCases) CheckSaved(c);
}

// On the menu a key without a character is tested by its code as if it
// were typed: F7 to F10 are 65 to 68, "A" to "D".
TEST(ConfigEditorTest, EachExtendedKeyOpensTheFieldItsCodeNames) {
  // The cursor keys are worth listing because their codes also fall on capital letters: Home is
  // 71, the code of "G", and Up is 72, the code of "H". They stay clear of "A" to "E".
  const struct {
    const char* what;
    int key;
    char field;  // 0: none
  } kCases[] = {
      {"F1", kF1, 0},
      {"F2", kF2, 0},
      {"F3", kF3, 0},
      {"F4", kF4, 0},
      {"F5", kF5, 0},
      {"F6", kF6, 0},
      {"F7", kF7, 'A'},
      {"F8", kF8, 'B'},
      {"F9", kF9, 'C'},
      {"F10", kF10, 'D'},
      {"F11", kF11, 0},
      {"F12", kF12, 0},
      {"Up", kUp, 0},
      {"Down", kDown, 0},
      {"Left", kLeft, 0},
      {"Right", kRight, 0},
      {"Home", kHome, 0},
      {"End", kEnd, 0},
      {"Page Up", kPageUp, 0},
      {"Page Down", kPageDown, 0},
      {"Ins", kIns, 0},
      {"Del", kDel, 0},
      {"Shift-Tab", kShiftTab, 0},
      {"Ctrl-@", kCtrlAt, 0},
      // Alt and a key, by the key's scan code.
      {"Alt-Q", pc_key::Extended(16), 0},
      {"Alt-A", pc_key::Extended(30), 0},
      {"Alt-Z", pc_key::Extended(44), 0},
      {"Alt-M", pc_key::Extended(50), 0},
      {"Alt-1", pc_key::Extended(120), 0},
      {"Alt-3", pc_key::Extended(122), 0},
      {"Alt-0", pc_key::Extended(129), 0},
      {"Alt-=", pc_key::Extended(131), 0},
  };
  for (const auto& c : kCases) {
    // "N" replaces any field's value and opens nothing on the menu.
    std::string saved = kDefaults;
    if (c.field != 0) {
      const int line = c.field - 'A';
      size_t start = 0;
      // Steps over one line ending per earlier field. For 'D' the start moves from 0 to 12, 27 and
      // 31, where the "Y" stands, and the replacement then turns that line into "N".
      for (int i = 0; i < line; ++i) start = saved.find("\r\n", start) + 2;
      saved.replace(start, saved.find("\r\n", start) - start, "N");
    }
    CheckSaved({c.what, kDefaults, Keys({c.key, "N", kEnter, kEsc}), saved});
  }
}

// The field shows the cursor whichever field came before; only D leaves it
// on for the menu.
TEST(ConfigEditorTest, EveryFieldShowsTheCursor) {
  const EditorRun run = RunEditor(
      kDefaults, Keys({"A", kEnter, "B", kEnter, "C", kEnter, "E", kEnter, "D",
                       kEnter, "A", kEnter, "D", kEnter, kEsc}));
  const char kOpened[] = "ABCEDAD";
  // Each field takes two waits, one on the menu and one in the field, and the closing Esc takes
  // one more. The array's size counts its ending zero, so seven fields give 2 * 8 - 1 = 15.
  ASSERT_EQ(run.waits.size(), 2 * sizeof kOpened - 1);
  for (size_t i = 0; i + 1 < sizeof kOpened; ++i) {
    SCOPED_TRACE(std::string("field ") + kOpened[i] + ", edit " +
                 std::to_string(i + 1));
    EXPECT_TRUE(run.waits[2 * i + 1].cursor_visible) << "in the field";
    EXPECT_EQ(run.waits[2 * i + 2].cursor_visible, kOpened[i] == 'D')
        << "back on the menu";
  }
}

TEST(ConfigEditorTest, PathAndYesNoRulesApplyToEveryResult) {
  // Only the two settings under test vary; the other three lines must come back as they were.
  auto file = [](const char* work, const char* log) {
    return std::string(work) + "\r\nC:\\SF\\DISPLAY\r\n30\r\n" + log +
           "\r\n5\r\n";
  };
  struct Case {
    const char* what;
    const char* work;
    const char* log;
    std::vector<int> keys;
    const char* work_after;
    const char* log_after;
  };
  // Esc brings back the old value, but the rule still runs on it, so merely opening a field can
  // change the file. In the one-cell field, "N" then "Y" makes "NY" for a moment, which EditField
  // cuts back to "N". A lone space is trimmed to an empty text, and that counts as Y.
  const Case kCases[] = {
      {"one trailing backslash dropped", "X", "Y",
       Keys({"A", "C:\\SF\\", kEnter, kEsc}), "C:\\SF", "Y"},
      {"only one", "X", "Y", Keys({"A", "C:\\SF\\\\", kEnter, kEsc}),
       "C:\\SF\\", "Y"},
      {"a root stays", "X", "Y", Keys({"A", "C:\\", kEnter, kEsc}), "C:\\",
       "Y"},
      {"also the old value after Esc", "C:\\OLD\\", "Y",
       Keys({"A", "NEW", kEsc, kEsc}), "C:\\OLD", "Y"},
      {"untouched fields keep theirs", "C:\\OLD\\", "y",
       Keys({"B", kEsc, kEsc}), "C:\\OLD\\", "y"},
      {"n stores N", "X", "Y", Keys({"D", "n", kEnter, kEsc}), "X", "N"},
      {"x stores Y", "X", "N", Keys({"D", "x", kEnter, kEsc}), "X", "Y"},
      {"a space stores Y", "X", "N", Keys({"D", " ", kEnter, kEsc}), "X", "Y"},
      {"N then Y: the second is dropped", "X", "Y",
       Keys({"D", "N", "Y", kEnter, kEsc}), "X", "N"},
      {"old y after Esc becomes Y", "X", "y", Keys({"D", kEsc, kEsc}), "X",
       "Y"},
      {"old n after Esc becomes N", "X", "n", Keys({"D", kEsc, kEsc}), "X",
       "N"},
      {"old yes after Esc becomes Y", "X", "yes", Keys({"d", kEsc, kEsc}), "X",
       "Y"},
      {"old empty after Enter becomes Y", "X", "",
       Keys({"D", kDel, kEnter, kEsc}), "X", "Y"},
  };
  for (const Case& c : kCases) {
    // Kept in a named variable because the FileCase holds a bare pointer into it for the length of
    // the check.
    const std::string initial = file(c.work, c.log);
    CheckSaved(
        {c.what, initial.c_str(), c.keys, file(c.work_after, c.log_after)});
  }
}

TEST(ConfigEditorTest, BreakEndsWithoutSaving) {
  // The end of the scripted input is the break key.
  EditorRun run = RunEditor("OLD\r\n", Keys({"A", "NEW", kEnter, "B", "MORE"}));
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.file, "OLD\r\n");

  // The defaults were written before the menu showed.
  run = RunEditor(nullptr, {});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.file, kDefaults);
}

TEST(ConfigEditorTest, MenuScreen) {
  const EditorRun run = RunEditor(kDefaults, Keys({kEsc}));
  ASSERT_EQ(run.waits.size(), 1u);
  const Screen& s = run.waits[0];

  // The title box is one column narrower on each side than the other boxes: 2 cells of shade, 76
  // of white on blue, 2 of shade.
  const std::string title_attrs =
      Repeat('\x01', 2) + Repeat('\x1F', 76) + Repeat('\x01', 2);
  const std::string kTwo = Repeat(kShade, 2);
  EXPECT_EQ(Cells(s, 1), kTwo + "\xDA" + Repeat('\xC4', 74) + "\xBF" + kTwo);
  EXPECT_EQ(
      Cells(s, 2),
      kTwo + "\xB3" + Pad("  Natalbox v2.50 (Spitfire)", 74) + "\xB3" + kTwo);
  EXPECT_EQ(Cells(s, 3), kTwo + "\xC0" + Repeat('\xC4', 74) + "\xD9" + kTwo);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Attrs(s, row), title_attrs);

  const char* kItems[] = {
      " [A] Spitfire Work Path     - C:\\SF\\WORK",
      " [B] SF Display Directory   - C:\\SF\\DISPLAY",
      " [C] Extray Time [Minutes]  - 30",
      " [D] Logging in CALLERS.LOG - Y",
      " [E] Minimum Security level - 5",
  };
  EXPECT_EQ(Cells(s, 5), kBoxTop);
  for (int i = 0; i < 5; ++i) {
    const std::string item = kItems[i];
    // Each item's label, up to and including "- ", is 30 characters. It fills columns 3 to 32,
    // which puts the value at column 33.
    EXPECT_EQ(Cells(s, 6 + i), BoxRow(item));
    // The menu in light grey, the value in white from column 33.
    const int value_len = static_cast<int>(item.size()) - 30;
    // The 31 light grey cells are the left border and the label. The value and the rest of the
    // box, right border included, share the other 47: "C:\SF\WORK" takes 10 and leaves 37.
    EXPECT_EQ(Attrs(s, 6 + i), "\x01" + Repeat('\x07', 31) +
                                   Repeat('\x0F', value_len) +
                                   Repeat('\x07', 47 - value_len) + "\x01");
  }
  EXPECT_EQ(Cells(s, 11), BoxRow(""));
  EXPECT_EQ(Cells(s, 12), kBoxBottom);
  for (int row : {5, 11, 12}) {
    EXPECT_EQ(Attrs(s, row), "\x01" + Repeat('\x07', 78) + "\x01");
  }
  for (int row : {4, 13, 14, 20, 21, 23, 24, 25}) {
    EXPECT_EQ(Cells(s, row), kShadeRow) << row;
    EXPECT_EQ(Attrs(s, row), kShadeAttrs) << row;
  }
  // The keys, below the tallest help box, in the menu's light grey.
  const std::string legend =
      " A-E: edit a setting (Enter keeps it, Esc drops it)   Esc: save and "
      "leave ";
  EXPECT_EQ(Cells(s, 22), kTwo + legend + Repeat(kShade, 4));
  EXPECT_EQ(Attrs(s, 22),
            Repeat('\x01', 2) + Repeat('\x07', 74) + Repeat('\x01', 4));
  // The cursor shape is left alone until a field is edited, and the cursor
  // waits after the last value.
  EXPECT_TRUE(s.cursor_visible);
  // Row 10 is the line of [E], the last value drawn.
  EXPECT_EQ(s.row, 10);
}

TEST(ConfigEditorTest, EachFieldShowsItsHelpBoxAndInputField) {
  struct Case {
    const char* key;
    int row;
    // Its length doubles as the expected width of the field: 35 cells for a path, 5 for C and E, 1
    // for D.
    std::string field;  // the input field's cells, white on blue
    std::vector<const char*> help;
    bool cursor_after;
  };
  const Case kCases[] = {
      {"A",
       6,
       Pad("C:\\SF\\WORK", 35),
       {" Please enter the path to your Spitfire work Directory!", "",
        " Example.. C:\\SF\\WORK", ""},
       false},
      {"B",
       7,
       Pad("C:\\SF\\DISPLAY", 35),
       {" Please enter the path to your Spitfire display Directory", "",
        " Example.. C:\\SF\\DISPLAY", ""},
       false},
      {"C",
       8,
       "30   ",
       {"   How many extra minutes would you like your users to get",
        "   on their birthday.  This is a one time only amount.  If",
        "   the user logs on more than one time on their birthday",
        "   they will only get one 'Gift '.", "   Example.. 30"},
       false},
      {"D",
       9,
       "Y",
       {" Natalbox Can add to your CALLERS.LOG file showing any user who will",
        " get a Natalbox!", " Place a Y in this field if you do want logging.",
        " Place a N in this field if you DO NOT wan logging."},
       true},
      {"E",
       10,
       "5    ",
       {" Natalbox can be setup to NOT give extra time to users with a "
        "security",
        " level LOWER than what you enter in this field.  If you would like "
        "all of",
        " your users to get a gift just put 1 in this field.", ""},
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    const EditorRun run = RunEditor(kDefaults, Keys({c.key, kEnter, kEsc}));
    // The menu, the field, and the menu again after Enter.
    ASSERT_EQ(run.waits.size(), 3u);
    const Screen& in_field = run.waits[1];
    const int width = static_cast<int>(c.field.size());
    EXPECT_EQ(ScreenText(in_field, 33, c.row, width), c.field);
    for (int col = 33; col < 33 + width; ++col) {
      EXPECT_EQ(ScreenAttr(in_field, col, c.row), 0x1F);
    }
    // The cursor waits on the first cell although a value is shown, since the first key decides
    // whether that value is kept.
    EXPECT_EQ(in_field.column, 33);
    EXPECT_EQ(in_field.row, c.row);
    EXPECT_TRUE(in_field.cursor_visible);

    EXPECT_EQ(Cells(in_field, 14), kBoxTop);
    // The box is as tall as its text. Four lines put the bottom border on row 19; the five lines
    // of C put it on row 20, with shade again on row 21.
    const int rows = static_cast<int>(c.help.size());
    for (int i = 0; i < rows; ++i) {
      EXPECT_EQ(Cells(in_field, 15 + i), BoxRow(c.help[i]));
    }
    EXPECT_EQ(Cells(in_field, 15 + rows), kBoxBottom);
    for (int row = 14; row <= 15 + rows; ++row) {
      EXPECT_EQ(Attrs(in_field, row), "\x01" + Repeat('\x0F', 78) + "\x01");
    }
    EXPECT_EQ(Cells(in_field, 16 + rows), kShadeRow);

    // Back on the menu the help box is gone; only D leaves the cursor on.
    const Screen& menu = run.waits[2];
    EXPECT_EQ(Cells(menu, 15), kShadeRow);
    EXPECT_EQ(menu.cursor_visible, c.cursor_after);
  }
}

TEST(ConfigEditorTest, LongValuesShowWholeAndFieldDClearsFiveCells) {
  // From column 33 to column 80 there are 48 cells, so this path covers the box's right border and
  // the shade beside it without wrapping to the next row.
  const std::string long_path(48, 'w');
  const std::string initial =
      long_path + "\r\nC:\\SF\\DISPLAY\r\n30\r\nyes\r\n5\r\n";
  const EditorRun run = RunEditor(initial.c_str(), Keys({"D", kEsc, kEsc}));
  ASSERT_EQ(run.waits.size(), 3u);
  // Over the border to the screen's last column.
  EXPECT_EQ(ScreenText(run.waits[0], 33, 6, 48), long_path);
  EXPECT_EQ(ScreenText(run.waits[0], 33, 9, 4), "yes ");

  const Screen& in_field = run.waits[1];
  // The field itself is one cell wide and shows just the "y". The blanks after it come from
  // clearing the old value, without which "es" would still stand beside the field.
  EXPECT_EQ(ScreenText(in_field, 33, 9, 5), "y    ");
  EXPECT_EQ(ScreenAttr(in_field, 33, 9), 0x1F);
  // The cleared cells are white on black, which tells them apart from the blue input cell at
  // column 33.
  for (int col = 34; col <= 37; ++col) {
    EXPECT_EQ(ScreenAttr(in_field, col, 9), 0x0F);
  }
  // The rule for D has turned the old "yes" into "Y" even though the field was left with Esc, and
  // the redrawn menu shows the new value with nothing of the old one behind it.
  EXPECT_EQ(ScreenText(run.waits[2], 33, 9, 4), "Y   ");
}

TEST(ConfigEditorTest, LeavesAClearedScreenWithItsThanks) {
  // Field A is opened first because it leaves the cursor hidden, and the last check expects it to
  // be hidden still at the end.
  const EditorRun run = RunEditor(kDefaults, Keys({"A", kEnter, kEsc}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Cells(run.end, 1), Pad("Thank you for using Natalbox!", 80));
  for (int row = 1; row <= 25; ++row) {
    if (row > 1) {
      EXPECT_EQ(Cells(run.end, row), std::string(80, ' '));
    }
    // The attributes are checked on blank rows too, as the colour of a cleared cell does not show
    // in its text.
    EXPECT_EQ(Attrs(run.end, row), Repeat('\x0F', 80));
  }
  EXPECT_EQ(run.end.column, 1);
  EXPECT_EQ(run.end.row, 2);
  EXPECT_FALSE(run.end.cursor_visible);
}

}  // namespace
