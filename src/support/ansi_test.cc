/*
 * Drives the interpreter with short byte strings and checks the cursor, cells, colours and flags
 * they leave. A Feeder pairs one interpreter with one screen, and its chained calls place the
 * cursor and then feed bytes through AnsiFeed one at a time. The later tests take that path as the
 * reference: ExpectRunsMatchBytes sends the same bytes through AnsiFeedText from a copy of the
 * same start and compares the results field by field.
 */
#include "support/ansi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "program/logo.h"
#include "testing/ansi_bytewise.h"
#include "testing/fake_console.h"
#include "testing/std_out_sink.h"

namespace {

struct Feeder {
  AnsiState ansi;
  Screen screen = StartScreen();

  // A literal passed here ends at its first zero byte, as it is converted to a std::string.
  Feeder& Feed(const std::string& bytes) {
    for (char b : bytes) AnsiFeed(ansi, screen, static_cast<uint8_t>(b));
    return *this;
  }
  // Column first, unlike ESC[H, which takes the row first. Nothing is clamped, so the caller must
  // stay within 1 to 80 and 1 to 25.
  Feeder& At(int column, int row) {
    screen.column = column;
    screen.row = row;
    return *this;
  }
  // Takes a row counted from 1 and returns all 80 bytes, blanks included, so comparisons must
  // allow for the padding.
  std::string Row(int row) const {
    return std::string(reinterpret_cast<const char*>(screen.chars[row - 1]),
                       kScreenColumns);
  }
};

// Moves stop at the edges, while a tab is drawn as blanks and so can wrap. From column 12 it takes
// 8 - 11 % 8 = 5 blanks to reach 17; from column 80 it takes one, which wraps to column 1 of the
// next row. In ESC[;7f the missing row counts as 0 and is clamped to 1.
TEST(AnsiTest, CursorMoves) {
  const struct {
    std::string bytes;
    int from_column, from_row;
    int column, row;
  } cases[] = {
      {"\x1b[A", 5, 5, 5, 4},
      {"\x1b[3A", 5, 5, 5, 2},
      {"\x1b[9A", 5, 5, 5, 1},
      {"\x1b[0A", 5, 5, 5, 4},
      {"\x1b[B", 5, 5, 5, 6},
      {"\x1b[99B", 5, 5, 5, 25},
      {"\x1b[C", 5, 5, 6, 5},
      {"\x1b[44C", 1, 5, 45, 5},
      {"\x1b[200C", 5, 5, 80, 5},
      {"\x1b[D", 5, 5, 4, 5},
      {"\x1b[255D", 70, 5, 1, 5},
      {"\x1b[H", 30, 9, 1, 1},
      {"\x1b[10;20H", 1, 1, 20, 10},
      {"\x1b[10H", 30, 20, 1, 10},
      {"\x1b[;7f", 30, 20, 7, 1},
      {"\x1b[99;99H", 1, 1, 80, 25},
      {"\x1b[s\x1b[20;3H\x1b[u", 12, 4, 12, 4},
      {"\r", 40, 3, 1, 3},
      {"\n", 40, 3, 40, 4},
      {"\b", 40, 3, 39, 3},
      {"\b", 1, 3, 1, 3},
      {"\a", 40, 3, 40, 3},
      {"\t", 1, 3, 9, 3},
      {"\t", 9, 3, 17, 3},
      {"\t", 12, 3, 17, 3},
      {"\t", 80, 3, 1, 4},
      {"x", 80, 3, 1, 4},
      {"\x1bx", 5, 5, 6, 5},
  };
  for (const auto& c : cases) {
    Feeder run;
    run.At(c.from_column, c.from_row).Feed(c.bytes);
    EXPECT_EQ(run.screen.column, c.column) << testing::PrintToString(c.bytes);
    EXPECT_EQ(run.screen.row, c.row) << testing::PrintToString(c.bytes);
  }
}

// Parameters apply from left to right onto the attribute so far. For 5;41 the default 0x07 gains
// the blink bit, giving 0x87, and then the red background, giving 0xC7. Unknown numbers such as 38
// leave it alone.
TEST(AnsiTest, Colours) {
  const struct {
    std::string bytes;
    uint8_t attr;
  } cases[] = {
      {"", 0x07},
      {"\x1b[34m", 0x01},
      {"\x1b[31m", 0x04},
      {"\x1b[33m", 0x06},
      {"\x1b[36m", 0x03},
      {"\x1b[0;1;34m", 0x09},
      {"\x1b[1;37m", 0x0F},
      {"\x1b[1m\x1b[35m", 0x0D},
      {"\x1b[34;40m", 0x01},
      {"\x1b[44m", 0x17},
      {"\x1b[1;31;44m\x1b[0m", 0x07},
      {"\x1b[m", 0x07},
      {"\x1b[44m\x1b[32m", 0x12},
      {"\x1b[5;41m", 0xC7},
      {"\x1b[1;34m\x1b[0;35m", 0x05},
      {"\x1b[38;39;99m", 0x07},
  };
  for (const auto& c : cases) {
    Feeder run;
    // The added z carries the attribute into a cell, so the stored colour is checked along with
    // the interpreter's own.
    run.Feed(c.bytes + "z");
    EXPECT_EQ(run.ansi.attr, c.attr) << testing::PrintToString(c.bytes);
    EXPECT_EQ(run.screen.attrs[0][0], c.attr)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(run.screen.chars[0][0], 'z');
  }
}

// Store puts the interpreter's attribute into current_attr only while it writes, and must put the
// console's back afterwards.
TEST(AnsiTest, ColoursAreNotTheConsoles) {
  Feeder run;
  run.screen.current_attr = 0x1F;
  run.Feed("\x1b[31mr");
  EXPECT_EQ(run.screen.current_attr, 0x1F);
  EXPECT_EQ(run.screen.attrs[0][0], 0x04);
}

TEST(AnsiTest, Erasing) {
  Feeder run;
  for (int row = 1; row <= kScreenRows; ++row) {
    run.At(1, row).Feed(std::string(80, 'o'));
  }
  // ESC[K erases from the cursor's own cell, so at column 10 nine letters stay, and the ninth
  // keeps its old attribute. ESC[1K below also includes the cursor's cell and therefore blanks
  // ten.
  run.Feed("\x1b[44m\x1b[3;10H\x1b[K");
  EXPECT_EQ(run.Row(3), std::string(9, 'o') + std::string(71, ' '));
  EXPECT_EQ(run.screen.attrs[2][9], 0x17);
  EXPECT_EQ(run.screen.attrs[2][8], 0x07);
  EXPECT_EQ(run.screen.column, 10);
  run.Feed("\x1b[4;10H\x1b[1K");
  EXPECT_EQ(run.Row(4), std::string(10, ' ') + std::string(70, 'o'));
  run.Feed("\x1b[5;10H\x1b[2K");
  EXPECT_EQ(run.Row(5), std::string(80, ' '));

  // The colours are reset first because erased cells take the current attribute; without that the
  // screen would be cleared in blue. ESC[2J also homes the cursor, which the other erasures leave
  // in place.
  run.Feed("\x1b[0m\x1b[2J");
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(run.Row(row), std::string(80, ' '));
  }
  EXPECT_EQ(run.screen.attrs[24][79], 0x07);
  EXPECT_EQ(run.screen.column, 1);
  EXPECT_EQ(run.screen.row, 1);
}

TEST(AnsiTest, TextWrapsAndScrollsInItsOwnColours) {
  Feeder run;
  run.At(1, 1).Feed("first");
  // The b fills column 80 of the last row, so the wrap scrolls at once, without waiting for
  // another character, and the pair ends up in row 24.
  run.Feed("\x1b[44m\x1b[25;79Hab");
  EXPECT_EQ(run.Row(24).substr(78), "ab");
  EXPECT_EQ(run.Row(25), std::string(80, ' '));
  EXPECT_EQ(run.screen.attrs[24][0], 0x17) << "the new row is blank in blue";
  EXPECT_EQ(run.screen.column, 1);
  EXPECT_EQ(run.screen.row, 25);
  run.Feed("\n");
  EXPECT_EQ(run.screen.row, 25);
  EXPECT_EQ(run.Row(23).substr(78), "ab");
}

TEST(AnsiTest, WrapOffKeepsWritingTheLastColumn) {
  Feeder run;
  // a and b take columns 78 and 79; c, d and e then overwrite each other in column 80, so only e
  // is left there.
  run.Feed("\x1b[?7l\x1b[25;78Habcde");
  EXPECT_EQ(run.Row(25).substr(77), "abe");
  EXPECT_EQ(run.screen.column, 80);
  EXPECT_EQ(run.screen.row, 25);
  EXPECT_EQ(run.Row(24), std::string(80, ' ')) << "no scroll";
  run.Feed("\t\r\n");
  EXPECT_EQ(run.screen.row, 25);
  run.Feed("\x1b[?7h\x1b[25;80Hx");
  EXPECT_EQ(run.screen.column, 1);
  EXPECT_EQ(run.Row(24).substr(79), "x");
  // "7l" without the private mark is not the wrap switch.
  run.Feed("\x1b[7l");
  EXPECT_TRUE(run.screen.wrap);
}

TEST(AnsiTest, LogoStyleRowAssembly) {
  // A piece ends with ESC[A, so the next line lands on the same row.
  Feeder run;
  // ESC[A goes up to row 2 and the line feed comes back to row 3, so the two cancel out. ESC[16C
  // then moves from column 1 to 17 without erasing what it passes, and BBB follows the first piece
  // in the same colours.
  run.At(1, 3).Feed(
      "\x1b[255D\x1b[0;1;34mAAA\x1b[40m\x1b[A\r\n\x1b[16CBBB\r\n");
  EXPECT_EQ(run.Row(3).substr(0, 19), "AAA             BBB");
  EXPECT_EQ(run.screen.attrs[2][16], 0x09);
  EXPECT_EQ(run.screen.column, 1);
  EXPECT_EQ(run.screen.row, 4);
}

TEST(AnsiTest, BellIsReportedNotDrawn) {
  Feeder run;
  run.Feed("\a");
  EXPECT_TRUE(run.ansi.bell);
  EXPECT_EQ(run.Row(1), std::string(80, ' '));
}

TEST(AnsiTest, UnknownAndBrokenSequences) {
  Feeder run;
  // Sixteen parameters fit. The count stops at 15, so later numbers add their digits to the last
  // slot, which is held at 9999, and cannot write past the array.
  run.Feed("\x1b[6n\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;31m");
  run.Feed("\x1b[99999999999C");
  EXPECT_EQ(run.screen.column, 80) << "huge counts are clamped";
  run.At(1, 1).Feed("\x1b[12\x01");
  EXPECT_EQ(run.ansi.state, 0) << "a control byte ends the sequence";
  EXPECT_EQ(run.screen.chars[0][0], 1) << "and is drawn";
}

// The seed is fixed, so a failure repeats with the same bytes. The limits are checked after every
// byte because the cursor and the parameter count serve as array indices on the next one.
TEST(AnsiTest, ArbitraryBytesKeepTheScreenConsistent) {
  std::mt19937 random(2024);
  Feeder run;
  for (int i = 0; i < 200000; ++i) {
    // Bias towards the bytes that drive the state machine.
    const uint8_t pick = random() % 4 == 0
                             ? "\x1b[;?0123456789\n\r\t\b"[random() % 19]
                             : random() % 256;
    AnsiFeed(run.ansi, run.screen, pick);
    ASSERT_GE(run.screen.column, 1);
    ASSERT_LE(run.screen.column, kScreenColumns);
    ASSERT_GE(run.screen.row, 1);
    ASSERT_LE(run.screen.row, kScreenRows);
    ASSERT_GE(run.ansi.count, 0);
    ASSERT_LT(run.ansi.count, 16);
  }
}

// The same bytes a byte at a time and in runs, cut at `cut`, from the same
// start, end in the same screen and state.
void ExpectRunsMatchBytes(const Feeder& start, std::string_view bytes,
                          size_t cut) {
  // The cut must not exceed the length, as substr throws beyond the end; a cut of 0 or of the full
  // length leaves one part empty.
  Feeder one = start;
  Feeder runs = start;
  one.Feed(std::string(bytes));
  for (std::string_view part : {bytes.substr(0, cut), bytes.substr(cut)}) {
    // AnsiFeedText may stop early at a BEL, so it is called until the part is used up. The bell is
    // not cleared here, so from then on it also returns after each byte handled by AnsiStep; it
    // still takes at least one byte per call, which ends the loop.
    while (!part.empty()) {
      part.remove_prefix(AnsiFeedText(runs.ansi, runs.screen, part));
    }
  }
  const std::string what = testing::PrintToString(std::string(bytes));
  // Characters are compared row by row so that a failure names the row.
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(runs.Row(row), one.Row(row)) << what << " row " << row;
  }
  EXPECT_EQ(
      std::memcmp(runs.screen.attrs, one.screen.attrs, sizeof one.screen.attrs),
      0)
      << what;
  EXPECT_EQ(runs.screen.column, one.screen.column) << what;
  EXPECT_EQ(runs.screen.row, one.screen.row) << what;
  EXPECT_EQ(runs.screen.wrap, one.screen.wrap) << what;
  EXPECT_EQ(runs.screen.touched, one.screen.touched) << what;
  EXPECT_EQ(runs.ansi.state, one.ansi.state) << what;
  EXPECT_EQ(runs.ansi.count, one.ansi.count) << what;
  EXPECT_EQ(
      std::memcmp(runs.ansi.params, one.ansi.params, sizeof one.ansi.params), 0)
      << what;
  EXPECT_EQ(runs.ansi.attr, one.ansi.attr) << what;
  EXPECT_EQ(runs.ansi.bell, one.ansi.bell) << what;
}

TEST(AnsiTest, TheLogoInRunsAsByteByByte) {
  FakeConsole fake;
  std::string logo;
  {
    StdOutBytes sink;
    StdOutput out{fake.console, sink, false};
    StartupLogo(out);
    logo = sink.bytes;
  }
  // Also ensures that the fixed cuts below lie within the logo.
  ASSERT_GT(logo.size(), 1000u);
  Feeder start;
  for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, logo.size() / 2}) {
    ExpectRunsMatchBytes(start, logo, cut);
  }
  Feeder one;
  one.Feed(logo);
  EXPECT_EQ(one.Row(8).substr(0, 34), "   Birthday door for Spitfire BBS ");
}

// From column 76, a to d go into columns 76 to 79 as one run. The e meets the last column and goes
// through AnsiStep, which wraps or not as the screen says, and f then follows from wherever that
// left the cursor.
TEST(AnsiTest, RunsAsByteByByteAtTheEdges) {
  const struct {
    std::string bytes;
    int column, row;
    bool wrap;
    size_t cut;
  } cases[] = {
      {"abcdef", 76, 3, true, 0},         // a run that reaches column 80
      {"abcdef", 76, 25, true, 2},        // and scrolls
      {"abcdef", 76, 3, false, 3},        // or stays in the last column
      {"\x1b[12", 1, 1, true, 4},         // cut between the digits
      {"\x1b[12;99999H", 1, 1, true, 5},  // a clamped count
      {"ab\acd\aef", 1, 1, true, 0},      // each BEL ends a run
      {"x\x1b[3\x01y\x7f\xff", 79, 2, true, 3},
      {"\t\r\n\b\x1bz\x1b[?7lqq", 78, 25, true, 1},
  };
  for (const auto& c : cases) {
    Feeder start;
    start.At(c.column, c.row);
    start.screen.wrap = c.wrap;
    ExpectRunsMatchBytes(start, c.bytes, c.cut);
  }
}

TEST(AnsiTest, ARunEndsRightAfterABell) {
  Feeder run;
  const std::string_view bytes = "ab\acd";
  // The count includes the BEL, so the caller can ring and resume at the c, which has not been
  // drawn yet.
  EXPECT_EQ(AnsiFeedText(run.ansi, run.screen, bytes), 3u);
  EXPECT_TRUE(run.ansi.bell);
  EXPECT_EQ(run.Row(1).substr(0, 3), "ab ");
}

}  // namespace
