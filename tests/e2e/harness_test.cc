// The harness's own read-back, checked on streams whose screens are known,
// so that a fault in the screen tests is not the harness's.

#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

// Feeds short byte streams with known results to RenderStream and compares the cells, cursor,
// scroll count and bell count that come back. The last test works on files: it takes a snapshot of
// a temporary directory, edits the tree, and compares the paths that differ with a second
// snapshot. Each test builds its own screen or directory, so their order does not matter.
TEST(RenderStreamTest, MapsAnsiColoursToPcNumbersWithBoldAsBright) {
  struct Case {
    const char* sgr;
    int fg;
    int bg;
  };
  // ANSI counts red as 1 and blue as 4, PC numbers the other way round, so 31 gives 4 and 34 gives
  // 1. Bold adds 8 to the foreground: 1;34 gives 1 + 8 = 9.
  const Case kCases[] = {
      {"\x1b[0m", 7, 0},          {"\x1b[0;31m", 4, 0},
      {"\x1b[0;1;34m", 9, 0},     {"\x1b[0;34;44m", 1, 1},
      {"\x1b[0;1;37;44m", 15, 1}, {"\x1b[0;33;46m", 6, 3},
      {"\x1b[0;1m", 15, 0},       {"\x1b[0;1;35m", 13, 0},
  };
  for (const Case& c : kCases) {
    ScreenImage screen = RenderStream(std::string(c.sgr) + "X");
    // Index 1 skips the escape byte, so a failure message shows the sequence as plain text.
    EXPECT_EQ(screen.At(1, 1).fg, c.fg) << &c.sgr[1];
    EXPECT_EQ(screen.At(1, 1).bg, c.bg) << &c.sgr[1];
  }
}

TEST(RenderStreamTest, TranslatesCp437AndCarriesOutSaveAndRestore) {
  // \xdb full block, \xc4 horizontal line; ESC[u puts "B" where ESC[s was.
  ScreenImage screen = RenderStream("\xdb\xc4\x1b[sA\r\n\x1b[uB\x1b[5;10H\xfe");
  EXPECT_EQ(screen.Row(1), "█─B");
  EXPECT_EQ(screen.Row(2), "");
  EXPECT_EQ(screen.Text(10, 5, 1), "■");
  EXPECT_EQ(screen.cursor_column, 11);
  EXPECT_EQ(screen.cursor_row, 5);
  EXPECT_EQ(screen.lines_scrolled, 0);
  ASSERT_TRUE(screen.Find("─B"));
  EXPECT_EQ(screen.Find("─B")->column, 2);
}

TEST(RenderStreamTest, ReportsScrollingAndBells) {
  std::string rows;
  // The line feed after row 25 is the one that scrolls, which pushes "row 1" off the top.
  for (int i = 1; i <= 25; ++i) rows += "row " + std::to_string(i) + "\r\n";
  ScreenImage screen = RenderStream(rows + "\a\a");
  EXPECT_EQ(screen.lines_scrolled, 1);
  EXPECT_EQ(screen.Row(1), "row 2");
  EXPECT_EQ(screen.bells, 2);
  EXPECT_EQ(RenderStream("\x1b[25;1Hlast").lines_scrolled, 0);
}

TEST(TempDirTest, SnapshotsTellWhichPathsChanged) {
  TempDir dir;
  dir.WriteFile("a/keep.txt", "same");
  dir.WriteFile("a/edit.txt", "old\r\n");
  dir.WriteFile("gone.txt", "x");
  dir.WriteFile("ro.txt", "r", 0444);
  Tree before = dir.Snapshot();
  EXPECT_EQ(ChangedPaths(before, dir.Snapshot()), std::vector<std::string>{});

  dir.WriteFile("a/edit.txt", "new\r\n");
  ASSERT_EQ(unlink(dir.Path("gone.txt").c_str()), 0);
  dir.WriteFile("a/b/new.txt", "");
  // Only the mode changes here, and that alone must list the path.
  dir.SetMode("ro.txt", 0644);
  EXPECT_EQ(ChangedPaths(before, dir.Snapshot()),
            (std::vector<std::string>{"a/b", "a/b/new.txt", "a/edit.txt",
                                      "gone.txt", "ro.txt"}));
  EXPECT_EQ(dir.ReadFile("a/edit.txt"), "new\r\n");
}

}  // namespace
}  // namespace e2e
