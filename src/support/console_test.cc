/*
 * Drives the console functions against a fake host and checks the cells of the screen, the cursor,
 * the colour byte and the host's counters. The fixture builds a new fake for each test, so no
 * cursor, colour or pending key carries over from one to the next. Calls that should end the
 * program go through RunToEnd, which hands back the status, so the test can still inspect the
 * screen left behind. Keys are queued in the host before GetKey is called, and a break is raised
 * before or during the call it should stop.
 */
#include "support/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fake_console.h"
#include "testing/program_end.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // The text starts at column 1, so column c is at index c - 1: substr(4) begins at column 5.
  std::string Row(int row) const {
    return ScreenText(fake_.screen(), 1, row, kScreenColumns);
  }
  uint8_t AttrAt(int column, int row) const {
    return ScreenAttr(fake_.screen(), column, row);
  }
  // The cell array counts from 0 and the console from 1: CharAt(80, 25) reads chars[24][79].
  uint8_t CharAt(int column, int row) const {
    return fake_.screen().chars[row - 1][column - 1];
  }
  // The status the program ended with inside `step`, or -1 when it went on.
  template <typename Step>
  int EndStatusOf(Step step) {
    return RunToEnd(step).status;
  }

  // Must stay above the two references, which bind to its members and are initialized in
  // declaration order.
  FakeConsole fake_;
  FakeConsoleHost& host_ = fake_.host;
  Console& console_ = fake_.console;
};

const std::string kBlankRow(kScreenColumns, ' ');

TEST_F(ConsoleTest, StartsInLightGreyAtTopLeftWithNothingDrawn) {
  EXPECT_EQ(console_.screen.current_attr, 7);
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 1);
  EXPECT_FALSE(console_.screen.touched);
  MoveCursor(console_, 5, 5);
  EXPECT_FALSE(console_.screen.touched);
  ConsoleWrite(console_, 'x');
  EXPECT_TRUE(console_.screen.touched);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentAttrAndHomes) {
  SetForeground(console_, 14);
  SetBackground(console_, 1);
  MoveCursor(console_, 40, 20);
  ClearScreen(console_);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Row(row), kBlankRow);
    // Background 1 in the high half and foreground 14 in the low: 1 * 16 + 14 = 0x1E.
    EXPECT_EQ(AttrAt(1, row), 0x1E);
    EXPECT_EQ(AttrAt(80, row), 0x1E);
  }
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 1);
}

TEST_F(ConsoleTest, EightiethCharacterOnRow25ScrollsAtOnce) {
  ClearScreen(console_);
  MoveCursor(console_, 1, 1);
  ConsoleWrite(console_, "lost");
  MoveCursor(console_, 1, 2);
  ConsoleWrite(console_, "kept");
  // Changed after the clear, so that 0x47 on row 25 (4 * 16 + 7) shows the scroll filling its new
  // row with the current colour, not with that of the clear.
  SetBackground(console_, 4);
  MoveCursor(console_, 1, 25);
  const std::string line(80, 'z');
  ConsoleWrite(console_, line);
  // One scroll moves every row up by one: "lost" leaves the screen, "kept" goes from row 2 to row
  // 1 and the full line from row 25 to row 24.
  EXPECT_EQ(Row(1).substr(0, 4), "kept");
  EXPECT_EQ(Row(24), line);
  EXPECT_EQ(Row(25), kBlankRow);
  EXPECT_EQ(AttrAt(1, 25), 0x47);
  EXPECT_EQ(AttrAt(80, 25), 0x47);
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, FullRowThenLineEndSkipsNoRow) {
  ClearScreen(console_);
  MoveCursor(console_, 1, 11);
  ConsoleWrite(console_, "mark");
  MoveCursor(console_, 1, 10);
  ConsoleWrite(console_, std::string(80, 'a'));
  // The 80th character itself takes the cursor to row 11. The line end then starts from there and
  // goes on to row 12, and "mark" stays as it was.
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 11);
  ConsoleEndLine(console_);
  EXPECT_EQ(Row(11).substr(0, 5), "mark ");
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 12);
}

TEST_F(ConsoleTest, ControlBytes) {
  ClearScreen(console_);
  MoveCursor(console_, 1, 3);
  ConsoleWrite(console_, "\x08");
  EXPECT_EQ(CursorColumn(console_), 1) << "backspace in column 1 stays";
  ConsoleWrite(console_, "ab\x07");
  EXPECT_EQ(host_.bells, 1);
  EXPECT_EQ(CursorColumn(console_), 3) << "bell moves nothing";
  // The backspace takes the cursor from column 3 to 2, so the X lands on the b.
  ConsoleWrite(console_, "\x08X");
  EXPECT_EQ(Row(3).substr(0, 3), "aX ");
  ConsoleWrite(console_, "\rY");
  EXPECT_EQ(Row(3).substr(0, 3), "YX ");
  ConsoleWrite(console_, "\n");
  EXPECT_EQ(CursorColumn(console_), 2) << "line feed keeps the column";
  EXPECT_EQ(CursorRow(console_), 4);

  MoveCursor(console_, 7, 25);
  ConsoleWrite(console_, "\n");
  EXPECT_EQ(CursorColumn(console_), 7);
  EXPECT_EQ(CursorRow(console_), 25);
  EXPECT_EQ(Row(2).substr(0, 3), "YX ") << "line feed on row 25 scrolls";
}

TEST_F(ConsoleTest, EveryOtherByteIsStoredAsAGlyph) {
  ClearScreen(console_);
  // None of these is 7, 8, 10 or 13, the bytes that ring or move the cursor in the test above. Tab
  // and escape take one cell each, like a letter.
  const uint8_t bytes[] = {0, 9, 26, 27, 127, 254, 255};
  // Written one char at a time so that the 0 gets through; a C string would end at it.
  for (uint8_t b : bytes) ConsoleWrite(console_, static_cast<char>(b));
  for (int i = 0; i < static_cast<int>(sizeof bytes); ++i) {
    EXPECT_EQ(CharAt(i + 1, 1), bytes[i]) << "byte " << int{bytes[i]};
  }
  EXPECT_EQ(CursorColumn(console_), 1 + static_cast<int>(sizeof bytes));
}

TEST_F(ConsoleTest, MoveCursorOutOfRangeStays) {
  MoveCursor(console_, 10, 7);
  // One bad coordinate rejects the whole move: {0, 5} must not take the cursor to row 5 either.
  const int bad[][2] = {{0, 5}, {81, 5}, {5, 26}, {5, 0}, {-1, -1}};
  for (const auto& p : bad) {
    MoveCursor(console_, p[0], p[1]);
    EXPECT_EQ(CursorColumn(console_), 10) << p[0] << "," << p[1];
    EXPECT_EQ(CursorRow(console_), 7) << p[0] << "," << p[1];
  }
  MoveCursor(console_, 80, 25);
  EXPECT_EQ(CursorColumn(console_), 80);
  EXPECT_EQ(CursorRow(console_), 25);
}

TEST_F(ConsoleTest, ColourBits) {
  // The byte holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in bit
  // 7.
  uint8_t& attr = console_.screen.current_attr;
  SetBackground(console_, 1);
  SetForeground(console_, 15);
  EXPECT_EQ(attr, 0x1F) << "white on blue";
  SetBackground(console_, 0);
  EXPECT_EQ(attr, 0x0F) << "white on black";

  SetBackground(console_, 2);
  // 20 has the low bits 4 and turns blink on: 0x80 + 2 * 16 + 4 = 0xA4.
  SetForeground(console_, 16 + 4);
  EXPECT_EQ(attr, 0xA4) << "16 and above: low bits and blink";
  // 15 is cut to 7, which gives 0x80 + 0x70 + 4 = 0xF4.
  SetBackground(console_, 15);
  EXPECT_EQ(attr, 0xF4) << "background takes three bits, blink stays";
  SetForeground(console_, 31);
  EXPECT_EQ(attr, 0xFF);
  SetForeground(console_, 9);
  EXPECT_EQ(attr, 0x79) << "0 to 15 clears blink";
}

TEST_F(ConsoleTest, StatusLineExample) {
  ClearScreen(console_);
  SetForeground(console_, 15);
  // The two marks stand right beside the text, whose 24 characters take columns 5 to 28. Both must
  // survive, so a status line may neither clear nor pad its row.
  MoveCursor(console_, 4, 13);
  ConsoleWrite(console_, '#');
  MoveCursor(console_, 29, 13);
  ConsoleWrite(console_, '#');
  StatusLine(console_, 13, "Users Birthday Is Today!");
  EXPECT_EQ(CharAt(3, 13), 254);
  EXPECT_EQ(AttrAt(3, 13), 0x0C);
  EXPECT_EQ(CharAt(4, 13), '#') << "column 4 untouched";
  EXPECT_EQ(Row(13).substr(4, 25), "Users Birthday Is Today!#");
  for (int column = 5; column <= 28; ++column) {
    EXPECT_EQ(AttrAt(column, 13), 0x0F) << column;
  }
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 14);
}

TEST_F(ConsoleTest, LongStatusTextRunsOnIntoTheNextRow) {
  ClearScreen(console_);
  // From column 5 a row has room for 76 characters, so the last two of the 78 wrap to row 14, and
  // the line end then leads to row 15.
  StatusLine(console_, 13, Str255(std::string(78, 'x')));
  EXPECT_EQ(Row(13).substr(4), std::string(76, 'x'));
  EXPECT_EQ(Row(14).substr(0, 3), "xx ");
  EXPECT_EQ(CursorRow(console_), 15);
}

TEST_F(ConsoleTest, PutCellFillsTheLastCellWithoutScrolling) {
  ClearScreen(console_);
  MoveCursor(console_, 1, 1);
  // Would be gone from row 1 if filling the last cell scrolled the screen.
  ConsoleWrite(console_, "top");
  MoveCursor(console_, 10, 10);
  SetForeground(console_, 12);
  PutCell(console_, 80, 25, 'L');
  // Column 81 and row 0 lie outside the screen; the checks below must come out as if these two
  // calls had not been made.
  PutCell(console_, 81, 25, 'x');
  PutCell(console_, 1, 0, 'x');
  EXPECT_EQ(CharAt(80, 25), 'L');
  EXPECT_EQ(AttrAt(80, 25), 0x0C);
  EXPECT_EQ(Row(1).substr(0, 3), "top");
  EXPECT_EQ(CursorColumn(console_), 10);
  EXPECT_EQ(CursorRow(console_), 10);
}

TEST_F(ConsoleTest, FillScreenFillsEveryCellAndLeavesTheCursor) {
  ClearScreen(console_);
  MoveCursor(console_, 10, 10);
  SetForeground(console_, 12);
  FillScreen(console_, 0xB0);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Row(row), std::string(kScreenColumns, '\xB0')) << row;
    // A step of 79 visits columns 1 and 80, the two edges of the row.
    for (int column = 1; column <= kScreenColumns; column += 79)
      EXPECT_EQ(AttrAt(column, row), 0x0C);
  }
  EXPECT_EQ(CursorColumn(console_), 10);
  EXPECT_EQ(CursorRow(console_), 10);
}

TEST_F(ConsoleTest, FunctionKeyGivesZeroThenScanCodeWithoutWaiting) {
  host_.input = {keys::kF1};
  EXPECT_EQ(GetKey(console_), 0);
  EXPECT_EQ(host_.waits.size(), 1u);
  // The 59 comes from pending_scan, where the first call left it, so the count of waits stays at
  // 1.
  EXPECT_EQ(GetKey(console_), 59);
  EXPECT_EQ(host_.waits.size(), 1u) << "second call read nothing";
  EXPECT_GE(host_.shows, 1) << "the screen is shown before the wait";
}

TEST_F(ConsoleTest, KeysInTurn) {
  // Seven keys give nine results, since the extended key 48 and Del, scan code 83, take two calls
  // each. A 3 read as a key is an ordinary character and does not end the program.
  host_.input = {27, 'a', pc_key::Extended(48), 3, keys::kDel, 0xE9, 0};
  const int expected[] = {27, 'a', 0, 48, 3, 0, 83, 0xE9, 0};
  for (int key : expected) EXPECT_EQ(GetKey(console_), key);
  EXPECT_EQ(host_.waits.size(), 7u) << "one wait a key, none for its code";
}

TEST_F(ConsoleTest, BreakOnWriteDiscardsTypeAheadAndEnds255) {
  ClearScreen(console_);
  MoveCursor(console_, 5, 3);
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] { ConsoleWrite(console_, "never"); }), 255);
  // The ^C appears at the cursor, column 5, in place of the text, and a line end follows it.
  EXPECT_EQ(Row(3).substr(0, 8), "    ^C  ");
  EXPECT_EQ(CursorColumn(console_), 1);
  EXPECT_EQ(CursorRow(console_), 4);
  EXPECT_EQ(host_.discards, 1);
  EXPECT_FALSE(host_.break_pending) << "the flag is cleared";
}

TEST_F(ConsoleTest, BreakEndsEachConsoleOperation) {
  // Raised anew before each call, because ending the program clears the flag.
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] { ConsoleEndLine(console_); }), 255);
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] { ConsoleWrite(console_, 'x'); }), 255);
  // A key is ready here, and the break still wins over it.
  host_.input = {'k'};
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] { GetKey(console_); }), 255);
  // Moving and colouring do not look at the flag.
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] {
              MoveCursor(console_, 2, 2);
              SetForeground(console_, 3);
              PutCell(console_, 1, 1, 'p');
            }),
            -1);
  EXPECT_TRUE(host_.break_pending);
}

TEST_F(ConsoleTest, BreakDuringTheWaitEndsWithoutAKey) {
  // The break comes up inside the host's wait, so looking at the flag only before waiting would
  // miss it.
  host_.break_on_wait = true;
  EXPECT_EQ(EndStatusOf([&] { GetKey(console_); }), 255);
  EXPECT_EQ(host_.waits.size(), 1u);
}

TEST_F(ConsoleTest, EndOfInputIsTheBreakKey) {
  host_.input = {'a'};
  EXPECT_EQ(GetKey(console_), 'a');
  EXPECT_EQ(EndStatusOf([&] { GetKey(console_); }), 255);
  // The ^C stands in column 1, as GetKey did not echo the 'a'.
  EXPECT_EQ(Row(1).substr(0, 3), "^C ");
}

TEST_F(ConsoleTest, BreakAfterTheKeyEndsWithScanCodeUnread) {
  host_.input = {keys::kUp};
  EXPECT_EQ(GetKey(console_), 0);
  // The scan code is now held in pending_scan. The flag has to be looked at before that code is
  // handed out, or the break would go unnoticed for one more call.
  host_.PressBreak();
  EXPECT_EQ(EndStatusOf([&] { GetKey(console_); }), 255);
}

TEST_F(ConsoleTest, ErrorBeepRingsOnceAndWaitsItsDurations) {
  ErrorBeep(console_);
  EXPECT_EQ(host_.bells, 1);
  EXPECT_EQ(host_.sleeps, (std::vector<int>{150, 100}));
  // The bell rings as the speaker goes from off to on, so this one is heard only if the first beep
  // turned the speaker off again.
  ErrorBeep(console_);
  EXPECT_EQ(host_.bells, 2) << "a second beep is heard too";
  ToneOn(console_, 18);
  EXPECT_EQ(host_.bells, 2) << "18 Hz and below leave the speaker alone";
  ToneOn(console_, 1000);
  ToneOn(console_, 1200);
  EXPECT_EQ(host_.bells, 3) << "a changing tone is still one sound";
  ToneOff(console_);
}

TEST_F(ConsoleTest, PauseShowsTheScreenFirst) {
  ClearScreen(console_);
  Pause(console_, 30);
  // One showing in all, for the clear and the pause together.
  EXPECT_EQ(host_.shows, 1);
  EXPECT_EQ(host_.sleeps, std::vector<int>{30});
}

}  // namespace
