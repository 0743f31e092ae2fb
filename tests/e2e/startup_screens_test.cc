// What a door run shows first: the banner on standard output, and the four
// screens for a missing argument or file, which must leave every file alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "testing/crlf.h"
#include "testing/drop_files.h"

namespace e2e {
namespace {

// The banner's letters: the column of each light blue block; the art ends
// at column 55 and the letters are one blank apart.
constexpr int kLetterStarts[] = {1, 7, 14, 21, 28, 35, 42, 50};
constexpr int kArtEnd = 55;
const std::string kStrokes[] = {"│", "┤", "┐", "└", "┴",
                                "┬", "├", "─", "┘", "┌"};

constexpr int kLightBlue = 9, kBlue = 1, kWhite = 15, kLightRed = 12;

// A caller whose birthday is not the fixed date, 2026-06-15.
const std::string kDoorSys =
    CrLf(DoorSysLines({{10, "JOHN DOE"}, {15, "50"}, {32, "01-02-80"}}));
const std::string kSfDoors = [] {
  std::vector<std::string> lines(34);
  lines[1] = "JOHN DOE";
  return CrLf(lines);
}();
const std::string kConfig = "C:\\SF\r\nC:\\SF\\DISPLAY\r\n30\r\nN\r\n10\r\n";

// Drop files named as the BBS writes them: matching ignores letter case.
void LayOutRun(const TempDir& dir) {
  dir.Write("drop/DOOR.SYS", kDoorSys);
  dir.Write("drop/SFDOORS.DAT", kSfDoors);
  dir.Write("natalbox.cfg", kConfig);
}

bool RowIsBlank(const ScreenImage& screen, int row) {
  return screen.Row(row).empty();
}

// The banner's rows 3 to 8 as they must look, every column: the glyphs, the
// foreground of each glyph as a PC colour in hex ("." under a blank, where
// it shows nowhere) and the background of every cell. Columns past the end
// of a text are blanks on black.
struct BannerRow {
  int row;
  std::string text;
  std::string fg;
  std::string bg;
};
const BannerRow kBannerRows[] = {
    {3, "▄┌┐ ┬ ▄┌───┐ ▄──┬── ▄┌───┐ ▄┬     ▄┌──┐  ▄┌────┐ ▄┐   ┌",
     "9ff.f.9fffff.9fffff.9fffff.9f.....9ffff..9ffffff.9f...f",
     "0111100111110011111001111100111110011111001111110011111"},
    {4, "█││ │ █│   │ █  │   █│   │ █│     █├──┴┐ █│    │ █└┐ ┌┘",
     "9ff.f.9f...f.9..f...9f...f.9f.....9fffff.9f....f.9ff.ff",
     "0111100111110011111001111100111110011111001111110011111"},
    {5, "█│└┐│ █├───┤ █  │   █├───┤ █│     █│   │ █│    │ █┌┘ └┐ v2.5sf",
     "9ffff.9fffff.9..f...9fffff.9f.....9f...f.9f....f.9ff.ff.5b5b55",
     "0111100111110011111001111100111110011111001111110011111"},
    {6, "█┴ └┘ █┴   ┴ █  ┴   █┴   ┴ █└──── █└───┘ █└────┘ █┘   └",
     "9f.ff.9f...f.9..f...9f...f.9fffff.9fffff.9ffffff.9f...f",
     "0111100111110011111001111100111110011111001111110011111"},
    {7, "▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀ ▀▀▀▀▀▀▀ ▀▀▀▀▀▀",
     "99999.999999.999999.999999.999999.999999.9999999.999999", ""},
    {8,
     "   Birthday door for Spitfire BBS * Happy Birthday! * Free for every "
     "sysop",
     "...44444444.4444.444.44444444.444.f.ccccc.ccccccccc.f.4444.444.44444."
     "44444",
     ""},

};

// The cells a UTF-8 text takes, one a character.
int CellCount(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string PadTo80(std::string text, char blank) {
  text.resize(80, blank);
  return text;
}

void ExpectBannerRows(const ScreenImage& s) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const BannerRow& expected : kBannerRows) {
    SCOPED_TRACE(testing::Message() << "row " << expected.row);
    std::string text;
    std::string fg;
    std::string bg;
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = s.At(column, expected.row);
      text += cell.text;
      fg += cell.text == " "               ? '.'
            : cell.fg >= 0 && cell.fg < 16 ? kHex[cell.fg]
                                           : '?';
      bg += cell.bg >= 0 && cell.bg < 16 ? kHex[cell.bg] : '?';
    }
    EXPECT_EQ(text,
              expected.text + std::string(80 - CellCount(expected.text), ' '));
    EXPECT_EQ(fg, PadTo80(expected.fg, '.'));
    EXPECT_EQ(bg, PadTo80(expected.bg, '0'));
  }
}

// The banner rows 1 to 10 of a screen that shows it.
void ExpectBanner(const ScreenImage& s) {
  for (int row : {1, 2, 9, 10}) EXPECT_TRUE(RowIsBlank(s, row)) << row;
  ExpectBannerRows(s);
  for (int k = 0; k < 8; ++k) {
    const int start = kLetterStarts[k];
    const int end = k < 7 ? kLetterStarts[k + 1] - 2 : kArtEnd;
    for (int row = 3; row <= 6; ++row) {
      SCOPED_TRACE(testing::Message() << "letter " << k + 1 << ", row " << row);
      const Cell& block = s.At(start, row);
      EXPECT_EQ(block.text, row == 3 ? "▄" : "█");
      EXPECT_EQ(block.fg, kLightBlue);
      EXPECT_EQ(block.bg, 0);
      int strokes = 0;
      for (int column = start + 1; column <= end; ++column) {
        const Cell& cell = s.At(column, row);
        EXPECT_EQ(cell.bg, kBlue) << "column " << column;
        if (cell.text == " ") continue;
        ++strokes;
        EXPECT_NE(
            std::find(std::begin(kStrokes), std::end(kStrokes), cell.text),
            std::end(kStrokes))
            << cell.text << " at column " << column;
        EXPECT_EQ(cell.fg, kWhite) << "column " << column;
      }
      EXPECT_GT(strokes, 0);
      if (k < 7) {
        EXPECT_EQ(s.At(end + 1, row).text, " ");
        EXPECT_EQ(s.At(end + 1, row).bg, 0);
      }
    }
    // The shadow: one run under each letter.
    for (int column = start; column <= end; ++column) {
      EXPECT_EQ(s.At(column, 7).text, "▀") << column;
      EXPECT_EQ(s.At(column, 7).fg, kLightBlue) << column;
    }
    if (k < 7) {
      EXPECT_EQ(s.At(end + 1, 7).text, " ");
    }
  }
  // Right of the art only the version label, one blank column away.
  for (int row : {3, 4, 6, 7}) {
    EXPECT_EQ(s.Text(kArtEnd + 1, row, 80 - kArtEnd),
              std::string(80 - kArtEnd, ' '))
        << row;
  }
  EXPECT_EQ(s.Text(kArtEnd + 1, 5, 80 - kArtEnd),
            " v2.5sf" + std::string(80 - kArtEnd - 7, ' '));
  const int kLabelColours[] = {5, 11, 5, 11, 5, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.At(57 + i, 5).fg, kLabelColours[i]) << i;
    EXPECT_EQ(s.At(57 + i, 5).bg, 0) << i;
  }
  // The notice: indented three blanks, red with white and light red parts.
  EXPECT_EQ(s.Text(1, 8, 3), "   ");
  EXPECT_NE(s.At(4, 8).text, " ");
  EXPECT_EQ(s.At(4, 8).fg, 4);
  std::set<int> colours;
  for (int column = 4; column <= 80; ++column) {
    const Cell& cell = s.At(column, 8);
    EXPECT_EQ(cell.bg, 0) << column;
    if (cell.text != " ") colours.insert(cell.fg);
  }
  EXPECT_EQ(colours, (std::set<int>{4, kLightRed, kWhite}));
}

TEST(StartupLogoTest, StaysAboveTheStatusRowsOfARun) {
  TempDir dir;
  LayOutRun(dir);
  Terminal term({.args = {dir.Path("drop")}, .cwd = dir.path()});
  ASSERT_EQ(term.WaitExit(), 0);
  ScreenImage screen = term.Screen();
  SCOPED_TRACE(screen.Dump());
  ExpectBanner(screen);
  // The banner's last colours do not reach the console's rows.
  EXPECT_EQ(screen.Row(13), "  ■ Users Birthday Is Not Today!");
  EXPECT_EQ(screen.At(5, 13).fg, kWhite);
  EXPECT_EQ(screen.At(5, 13).bg, 0);
  EXPECT_EQ(screen.bells, 0);
}

TEST(StartupLogoTest, GoesToRedirectedOutputAsItsBytes) {
  TempDir dir;
  LayOutRun(dir);
  Terminal shown({.args = {dir.Path("drop")}, .cwd = dir.path()});
  ASSERT_EQ(shown.WaitExit(), 0);
  Terminal redirected(
      {.args = {dir.Path("drop")}, .cwd = dir.path(), .capture_stdout = true});
  ASSERT_EQ(redirected.WaitExit(), 0);

  // The terminal keeps the cleared screen and the console's rows only.
  ScreenImage tty = redirected.Screen();
  for (int row = 1; row <= 10; ++row) {
    EXPECT_TRUE(RowIsBlank(tty, row)) << row << "\n" << tty.Dump();
  }
  EXPECT_EQ(tty.Row(12), "  ■ Reading DOOR.SYS");

  // The file holds the banner's lines: two empty ones, then 19 pieces.
  const std::string bytes = redirected.CapturedStdout();
  ASSERT_TRUE(bytes.starts_with("\r\n\r\n\x1b[255D\x1b[0;1;34m")) << bytes;
  EXPECT_TRUE(bytes.ends_with("\r\n\x1b[0m\x1b[255D\r\n"));
  int lines = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++lines;
  }
  EXPECT_EQ(lines, 21);
  // No line feed without its carriage return.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), lines);

  // Drawn by an ANSI terminal, the bytes give the screen the program drew
  // through its own interpreter, and leave the cursor on row 10.
  ScreenImage drawn = RenderStream(bytes);
  SCOPED_TRACE(drawn.Dump());
  ExpectBanner(drawn);
  EXPECT_EQ(drawn.cursor_column, 1);
  EXPECT_EQ(drawn.cursor_row, 10);
  EXPECT_EQ(drawn.lines_scrolled, 0);
  ScreenImage on_screen = shown.Screen();
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(drawn.Row(row), on_screen.Row(row)) << row;
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(drawn.At(column, row).bg, on_screen.At(column, row).bg)
          << column << ", " << row;
      if (drawn.At(column, row).text != " ") {
        EXPECT_EQ(drawn.At(column, row).fg, on_screen.At(column, row).fg)
            << column << ", " << row;
      }
    }
  }

  // With no terminal at all, standard output carries the same bytes alone.
  PlainRun plain = RunWithoutTerminal(
      {.args = {dir.Path("drop")}, .cwd = dir.path()}, std::nullopt);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, bytes);
}

TEST(StartupLogoTest, AFailedWriteEndsTheRunBeforeAnyCheck) {
  TempDir dir;
  // Without an argument the run would go on to beep and show its screen.
  Terminal term({.args = {}, .cwd = dir.path(), .stdout_file = "/dev/full"});
  EXPECT_EQ(term.WaitExit(), 101);  // DOS's disk write error
  ScreenImage screen = term.Screen();
  EXPECT_EQ(screen.bells, 0);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(RowIsBlank(screen, row)) << screen.Dump();
  }
  EXPECT_EQ(e2e::Snapshot(dir), Tree{});
}

// One marked row of an error screen.
struct Marked {
  int row;
  const char* text;
};

struct ErrorScreenCase {
  const char* name;
  bool door_sys, sf_doors, config;
  bool with_argument;
  int beeps;
  std::vector<Marked> rows;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const ErrorScreenCase& c, std::ostream* os) { *os << c.name; }

const char kCheckLine[] =
    "Please Check Your Command Line!  See NATALBOX.DOC For Help!";

// The checks run in order; each case leaves out what the later checks need
// too, so that the first missing item is the one reported.
const ErrorScreenCase kErrorScreens[] = {
    {"NoArgument",
     true,
     true,
     true,
     false,
     2,
     {{9, "Command Line Was Incorrect!"}, {10, "Example - NATALBOX C:\\SF"}}},
    {"DoorSysMissing",
     false,
     false,
     false,
     true,
     1,
     {{11, "DOOR.SYS Was Not Found"}, {12, kCheckLine}}},
    {"SfDoorsMissing",
     true,
     false,
     false,
     true,
     1,
     {{11, "SFDOORS.DAT Was Not Found"}, {12, kCheckLine}}},
};

class ErrorScreenTest : public testing::TestWithParam<ErrorScreenCase> {};

// Runs the case's tree; checks the beeps, that they sound over the banner
// before the screen is cleared, the exit status and the untouched tree.
ScreenImage RunToErrorScreen(const TempDir& dir, bool door_sys, bool sf_doors,
                             bool config_in_cwd, bool with_argument,
                             int beeps) {
  if (door_sys) dir.Write("drop/DOOR.SYS", kDoorSys);
  if (sf_doors) dir.Write("drop/SFDOORS.DAT", kSfDoors);
  // A configuration beside the drop files does not count.
  dir.Write(config_in_cwd ? "natalbox.cfg" : "drop/natalbox.cfg", kConfig);
  const Tree before = e2e::Snapshot(dir);

  RunOptions options = {.args = {}, .cwd = dir.path()};
  if (with_argument) options.args = {dir.Path("drop")};
  Terminal term(options);
  EXPECT_EQ(term.WaitExit(), 0);
  ScreenImage screen = term.Screen();
  EXPECT_EQ(screen.bells, beeps);
  ScreenImage at_bell = term.ScreenAfter(term.Output().find('\a'));
  EXPECT_EQ(at_bell.Text(57, 5, 6), "v2.5sf") << at_bell.Dump();
  EXPECT_EQ(at_bell.cursor_column, 1);
  EXPECT_EQ(at_bell.cursor_row, 10);
  EXPECT_EQ(ChangedPaths(before, e2e::Snapshot(dir)),
            std::vector<std::string>{});
  return screen;
}

TEST_P(ErrorScreenTest, ShowsMarkedRowsAloneAndChangesNothing) {
  const ErrorScreenCase& c = GetParam();
  TempDir dir;
  ScreenImage screen = RunToErrorScreen(dir, c.door_sys, c.sf_doors, c.config,
                                        c.with_argument, c.beeps);
  SCOPED_TRACE(screen.Dump());
  for (int row = 1; row <= 25; ++row) {
    const Marked* marked = nullptr;
    for (const Marked& m : c.rows) {
      if (m.row == row) marked = &m;
    }
    if (marked == nullptr) {
      EXPECT_TRUE(RowIsBlank(screen, row)) << row;
      continue;
    }
    const std::string text = marked->text;
    EXPECT_EQ(screen.Row(row), "  ■ " + text);
    EXPECT_EQ(screen.At(3, row).fg, kLightRed);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      EXPECT_EQ(screen.At(5 + i, row).fg, kWhite) << row << ", " << 5 + i;
      EXPECT_EQ(screen.At(5 + i, row).bg, 0) << row << ", " << 5 + i;
    }
  }
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, c.rows.back().row + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Prerequisites, ErrorScreenTest, testing::ValuesIn(kErrorScreens),
    [](const testing::TestParamInfo<ErrorScreenCase>& info) {
      return std::string(info.param.name);
    });

TEST(ConfigMissingScreenTest, SitsOneColumnLeftAndEndsOnTheLastRow) {
  TempDir dir;
  ScreenImage s = RunToErrorScreen(dir, true, true, false, true, 2);
  SCOPED_TRACE(s.Dump());
  const char kSecond[] =
      "Please run this program with a command line of natalbox /C ";
  EXPECT_EQ(s.Row(10), " ■NATALBOX.CFG was not found!");
  EXPECT_EQ(s.Text(2, 11, 60), std::string(kSecond) + " ");
  EXPECT_EQ(s.Row(12), "To create/edit your configurations file!");
  EXPECT_EQ(s.At(2, 10).fg, kLightRed);
  for (int column = 3; column <= 29; ++column) {
    EXPECT_EQ(s.At(column, 10).fg, kWhite) << column;
  }
  EXPECT_EQ(s.At(2, 11).fg, kWhite);
  EXPECT_EQ(s.At(1, 12).fg, kWhite);
  for (int row = 1; row <= 25; ++row) {
    if (row < 10 || row > 12) {
      EXPECT_TRUE(RowIsBlank(s, row)) << row;
    }
  }
  EXPECT_EQ(s.cursor_column, 2);
  EXPECT_EQ(s.cursor_row, 25);
}

// Each screen's message as one line, for where standard error is not the
// terminal that shows the screen.
struct OffScreenCase {
  const char* what;
  bool door_sys, sf_doors, config, with_argument;
  const char* line;
};
const OffScreenCase kOffScreenCases[] = {
    {"no argument", true, true, true, false,
     "natalbox: Command Line Was Incorrect! Example - NATALBOX C:\\SF\n"},
    {"no DOOR.SYS", false, false, false, true,
     "natalbox: DOOR.SYS Was Not Found Please Check Your Command Line!  See "
     "NATALBOX.DOC For Help!\n"},
    {"no SFDOORS.DAT", true, false, false, true,
     "natalbox: SFDOORS.DAT Was Not Found Please Check Your Command Line!  "
     "See NATALBOX.DOC For Help!\n"},
    {"no natalbox.cfg", true, true, false, true,
     "natalbox: NATALBOX.CFG was not found! Please run this program with a "
     "command line of natalbox /C To create/edit your configurations "
     "file!\n"},
};

RunOptions OffScreenRun(const TempDir& dir, const OffScreenCase& c) {
  if (c.door_sys) dir.Write("drop/DOOR.SYS", kDoorSys);
  if (c.sf_doors) dir.Write("drop/SFDOORS.DAT", kSfDoors);
  if (c.config) dir.Write("natalbox.cfg", kConfig);
  RunOptions options = {.args = {}, .cwd = dir.path()};
  if (c.with_argument) options.args = {dir.Path("drop")};
  return options;
}

// With no terminal to show it (a BBS that captures standard output, a
// script), each screen's message is one line on standard error; standard
// output and the status stay what they are.
TEST(ErrorScreenOffATerminalTest, SaysItsMessageOnStandardError) {
  std::string logo;
  for (const OffScreenCase& c : kOffScreenCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const PlainRun run = RunWithoutTerminal(OffScreenRun(dir, c), std::nullopt);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.line);
    // The logo alone, the same for every screen.
    EXPECT_TRUE(run.out.ends_with("\r\n\x1b[0m\x1b[255D\r\n"));
    if (logo.empty()) logo = run.out;
    EXPECT_EQ(run.out, logo);
  }
  // A run that shows no screen says nothing there.
  TempDir dir;
  LayOutRun(dir);
  const PlainRun served = RunWithoutTerminal(
      {.args = {dir.Path("drop")}, .cwd = dir.path()}, std::nullopt);
  EXPECT_EQ(served.status, 0);
  EXPECT_EQ(served.err, "");
  EXPECT_EQ(served.out, logo);
}

// A wrapper that keeps the door's standard error apart from the terminal
// gets the line beside the screen; with standard error on that terminal the
// screen alone shows it (the rows of ErrorScreenTest, nothing more).
TEST(ErrorScreenOffATerminalTest, SaysItsMessageBesideTheScreen) {
  for (const OffScreenCase& c : kOffScreenCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunOptions options = OffScreenRun(dir, c);
    options.capture_stderr = true;
    Terminal term(options);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_EQ(term.CapturedStderr(), c.line);
    EXPECT_EQ(term.Output().find("natalbox: "), std::string::npos);
    // The screen shows the message's first word.
    const std::string line = c.line;
    const std::string word = line.substr(10, line.find(' ', 10) - 10);
    const ScreenImage screen = term.Screen();
    EXPECT_NE(screen.Dump().find(word), std::string::npos) << screen.Dump();
  }
}

}  // namespace
}  // namespace e2e
