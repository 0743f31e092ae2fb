// The configuration editor in a terminal: "natalbox /C" creates, shows,
// edits and saves the five settings; the break key leaves them unsaved.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;

const char kDefaults[] = "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n";

// Keys as a terminal sends them.
const std::string kRight = "\x1b[C";
const std::string kIns = "\x1b[2~";
const std::string kDel = "\x1b[3~";
const std::string kHome = "\x1b[H";
const std::string kF7 = "\x1b[18~";
const std::string kEsc = "\x1b";
const std::string kEnter = "\r";
const std::string kBackspace = "\x7f";

std::string Repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}
std::string Pad(std::string text, size_t n) {
  text.resize(n, ' ');
  return text;
}

const std::string kShadeRow = Repeat("░", 80);
// A box from column 2 to 79 on the shade.
const std::string kBoxTop = "░┌" + Repeat("─", 76) + "┐░";
const std::string kBoxBottom = "░└" + Repeat("─", 76) + "┘░";
std::string BoxRow(const std::string& text) {
  return "░│" + Pad(text, 76) + "│░";
}

void ExpectColours(const ScreenImage& s, int column, int row, int fg, int bg) {
  EXPECT_EQ(s.At(column, row).fg, fg) << column << ", " << row;
  EXPECT_EQ(s.At(column, row).bg, bg) << column << ", " << row;
}

// The help box of an open field: its rows from 14, then the shade below.
void ExpectHelpBox(const ScreenImage& s,
                   std::initializer_list<const char*> rows) {
  EXPECT_EQ(s.Row(14), kBoxTop);
  int row = 15;
  for (const char* text : rows) EXPECT_EQ(s.Row(row++), BoxRow(text));
  EXPECT_EQ(s.Row(row), kBoxBottom);
  EXPECT_EQ(s.Row(row + 1), kShadeRow);
  ExpectColours(s, 2, 15, kWhite, 0);
  ExpectColours(s, 4, 15, kWhite, 0);
}

// The input field: `width` cells from column 33, white on blue, the cell
// after it back in the menu's colours.
void ExpectField(const ScreenImage& s, int row, const std::string& cells) {
  const int width = static_cast<int>(cells.size());
  EXPECT_EQ(s.Text(33, row, width), cells);
  for (int column = 33; column < 33 + width; ++column) {
    ExpectColours(s, column, row, kWhite, kBlue);
  }
  EXPECT_EQ(s.At(33 + width, row).bg, 0);
}

TEST(ConfigEditorE2eTest, CreatesEditsEveryFieldAndSavesOnEsc) {
  TempDir dir;
  Terminal term({.args = {"/C"}, .cwd = dir.path()});
  ASSERT_TRUE(term.WaitForText("Natalbox v2.50 (Spitfire)"));
  ASSERT_TRUE(term.Settle());
  // Written before the menu shows.
  EXPECT_THAT(e2e::Snapshot(dir), ElementsAre(testing::Key("natalbox.CFG")));
  EXPECT_EQ(dir.Read("natalbox.CFG"), kDefaults);

  ScreenImage s = term.Screen();
  {
    SCOPED_TRACE(s.Dump());
    EXPECT_EQ(s.lines_scrolled, 0);
    EXPECT_EQ(s.Row(1), "░░┌" + Repeat("─", 74) + "┐░░");
    EXPECT_EQ(s.Row(2), "░░│" + Pad("  Natalbox v2.50 (Spitfire)", 74) + "│░░");
    EXPECT_EQ(s.Row(3), "░░└" + Repeat("─", 74) + "┘░░");
    for (int column : {3, 5, 50, 78})
      ExpectColours(s, column, 2, kWhite, kBlue);
    EXPECT_EQ(s.Row(5), kBoxTop);
    EXPECT_EQ(s.Row(6), BoxRow(" [A] Spitfire Work Path     - C:\\SF\\WORK"));
    EXPECT_EQ(s.Row(7),
              BoxRow(" [B] SF Display Directory   - C:\\SF\\DISPLAY"));
    EXPECT_EQ(s.Row(8), BoxRow(" [C] Extray Time [Minutes]  - 30"));
    EXPECT_EQ(s.Row(9), BoxRow(" [D] Logging in CALLERS.LOG - Y"));
    EXPECT_EQ(s.Row(10), BoxRow(" [E] Minimum Security level - 5"));
    EXPECT_EQ(s.Row(11), BoxRow(""));
    EXPECT_EQ(s.Row(12), kBoxBottom);
    for (int column : {2, 4, 31, 79}) {
      ExpectColours(s, column, 6, kLightGrey, 0);
    }
    ExpectColours(s, 33, 6, kWhite, 0);
    ExpectColours(s, 42, 6, kWhite, 0);
    // The shade fills every row the boxes leave, row 25 too.
    for (int row : {4, 13, 14, 19, 20, 21, 23, 24, 25}) {
      EXPECT_EQ(s.Row(row), kShadeRow) << row;
      for (int column : {1, 40, 80}) ExpectColours(s, column, row, kBlue, 0);
    }
    // How to save and leave, on the shade below the help boxes.
    EXPECT_EQ(s.Row(22),
              "░░ A-E: edit a setting (Enter keeps it, Esc drops "
              "it)   Esc: save and leave ░░░░");
    for (int column : {3, 40, 76}) ExpectColours(s, column, 22, kLightGrey, 0);
    ExpectColours(s, 77, 22, kBlue, 0);
    ExpectColours(s, 1, 1, kBlue, 0);
    ExpectColours(s, 80, 12, kBlue, 0);
  }

  // F7 gives 0 and then 65, which is "A".
  term.Type(kF7);
  ASSERT_TRUE(term.WaitForText("Spitfire work Directory!"));
  ASSERT_TRUE(term.Settle());
  s = term.Screen();
  {
    SCOPED_TRACE(s.Dump());
    ExpectHelpBox(s, {" Please enter the path to your Spitfire work Directory!",
                      "", " Example.. C:\\SF\\WORK", ""});
    ExpectField(s, 6, Pad("C:\\SF\\WORK", 35));
    EXPECT_EQ(s.cursor_column, 33);
    EXPECT_EQ(s.cursor_row, 6);
    EXPECT_TRUE(s.cursor_visible);
  }

  // Right keeps the value, Backspace takes its "C", Ins then puts "D" in.
  term.Type(kRight + kBackspace + kIns + "D");
  ASSERT_TRUE(term.WaitForText("D:\\SF\\WORK"));
  ASSERT_TRUE(term.Settle());
  s = term.Screen();
  ExpectField(s, 6, Pad("D:\\SF\\WORK", 35));
  EXPECT_EQ(s.cursor_column, 34);

  term.Type(kEnter + "B" + "E:\\DISP\\" + kEnter + "c");
  ASSERT_TRUE(term.WaitForText("How many extra minutes"));
  ASSERT_TRUE(term.Settle());
  s = term.Screen();
  {
    SCOPED_TRACE(s.Dump());
    // The path lost its trailing backslash.
    EXPECT_EQ(s.Text(31, 7, 10), "- E:\\DISP ");
    ExpectHelpBox(s,
                  {"   How many extra minutes would you like your users to get",
                   "   on their birthday.  This is a one time only amount.  If",
                   "   the user logs on more than one time on their birthday",
                   "   they will only get one 'Gift '.", "   Example.. 30"});
    ExpectField(s, 8, "30   ");
  }

  term.Type(kRight + kDel + "5" + kEnter + "D");
  ASSERT_TRUE(term.WaitForText("get a Natalbox!"));
  ASSERT_TRUE(term.Settle());
  s = term.Screen();
  EXPECT_EQ(s.Text(31, 8, 5), "- 35 ");
  ExpectField(s, 9, "Y");

  term.Type("n" + kEnter + "E");
  ASSERT_TRUE(term.WaitForText("Natalbox can be setup"));
  term.Type(kHome + "12" + kEnter);
  ASSERT_TRUE(term.WaitForText("- 12"));
  // Esc in a field keeps the old value.
  term.Type("B" + std::string("JUNK") + kEsc);
  ASSERT_TRUE(term.Settle());
  s = term.Screen();
  {
    SCOPED_TRACE(s.Dump());
    EXPECT_EQ(s.Row(6), BoxRow(" [A] Spitfire Work Path     - D:\\SF\\WORK"));
    EXPECT_EQ(s.Row(7), BoxRow(" [B] SF Display Directory   - E:\\DISP"));
    EXPECT_EQ(s.Row(8), BoxRow(" [C] Extray Time [Minutes]  - 35"));
    EXPECT_EQ(s.Row(9), BoxRow(" [D] Logging in CALLERS.LOG - N"));
    EXPECT_EQ(s.Row(10), BoxRow(" [E] Minimum Security level - 12"));
    EXPECT_EQ(s.Row(15), kShadeRow);
    EXPECT_FALSE(s.cursor_visible);
  }
  // Nothing is written before Esc on the menu.
  EXPECT_EQ(dir.Read("natalbox.CFG"), kDefaults);

  term.Type(kEsc);
  ASSERT_EQ(term.WaitExit(), 0);
  s = term.Screen();
  SCOPED_TRACE(s.Dump());
  EXPECT_EQ(s.Row(1), "Thank you for using Natalbox!");
  ExpectColours(s, 1, 1, kWhite, 0);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.Row(row), "") << row;
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.cursor_row, 2);
  EXPECT_THAT(e2e::Snapshot(dir), ElementsAre(testing::Key("natalbox.CFG")));
  EXPECT_EQ(dir.Read("natalbox.CFG"),
            "D:\\SF\\WORK\r\nE:\\DISP\r\n35\r\nN\r\n12\r\n");
}

// Keys whose bytes a terminal's decoder could take for something else: a
// first key that is no character empties the field, and Right then gives
// it a blank, which the result loses.
TEST(ConfigEditorE2eTest, CtrlSpaceAndAltOAreKeysOfTheirOwn) {
  TempDir dir;
  Terminal term({.args = {"/C"}, .cwd = dir.path()});
  ASSERT_TRUE(term.WaitForText("Spitfire Work Path"));
  // Ctrl-Space types a 0 byte.
  term.Type("A" + std::string(1, '\0') + kRight + kEnter);
  ASSERT_TRUE(term.Settle());
  // Esc and O are Alt-O once the input has gone quiet after them.
  term.Type("B\x1bO");
  ASSERT_TRUE(term.Settle(400));
  term.Type(kRight + kEnter);
  ASSERT_TRUE(term.Settle());
  EXPECT_EQ(term.Screen().Text(31, 6, 3), "-  ");
  EXPECT_EQ(term.Screen().Text(31, 7, 3), "-  ");
  term.Type(kEsc);
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(dir.Read("natalbox.CFG"), "\r\n\r\n30\r\nY\r\n5\r\n");
}

TEST(ConfigEditorE2eTest, StartsOnCInEitherCaseWithFurtherArgumentsIgnored) {
  const std::vector<std::string> kArgs[] = {{"/c"}, {"/C", "extra"}};
  for (const std::vector<std::string>& args : kArgs) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    TempDir dir;
    Terminal term({.args = args, .cwd = dir.path()});
    ASSERT_TRUE(term.WaitForText("Spitfire Work Path"));
    term.Type(kEsc);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_EQ(term.Screen().Row(1), "Thank you for using Natalbox!");
    EXPECT_EQ(dir.Read("natalbox.CFG"), kDefaults);
  }
}

TEST(ConfigEditorE2eTest, BreakKeyEndsWith255AndSavesNothing) {
  TempDir dir;
  const std::string kOld = "C:\\OLD\r\nC:\\SHOW\r\n30\r\ny\r\n5\r\nsixth\r\n";
  dir.Write("natalbox.cfg", kOld);
  const Tree before = e2e::Snapshot(dir);
  Terminal term({.args = {"/C"}, .cwd = dir.path()});
  ASSERT_TRUE(term.WaitForText("C:\\OLD"));
  // One edit taken on the menu, a second under way.
  term.Type("A" + std::string("NEW") + kEnter + "B" + "MORE");
  ASSERT_TRUE(term.WaitForText("MORE"));
  ASSERT_TRUE(term.Settle());
  EXPECT_EQ(term.Screen().Text(33, 6, 4), "NEW ");
  term.Interrupt();
  EXPECT_EQ(term.WaitExit(), 255);
  EXPECT_TRUE(term.Screen().Contains("^C"));
  EXPECT_THAT(ChangedPaths(before, e2e::Snapshot(dir)), IsEmpty());
}

}  // namespace
}  // namespace e2e
