#include "support/console.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <deque>
#include <string>
#include <vector>

#include "support/host/console_host.h"
#include "support/program.h"

namespace {

// Plays back scripted input and records what the console asked of the host.
struct FakeHost : ConsoleHost {
  std::deque<int> input;  // bytes, kTimeout or kEndOfInput; then end of input
  bool break_on_wait = false;
  std::vector<int> read_timeouts;
  std::vector<int> sleeps;
  int shows = 0;
  int bells = 0;
  int discards = 0;

  void Show(const Screen&) override { ++shows; }
  int ReadByte(int timeout_ms) override {
    read_timeouts.push_back(timeout_ms);
    if (break_on_wait) {
      NoteBreak();
      return kTimeout;
    }
    if (input.empty()) return kEndOfInput;
    const int next = input.front();
    input.pop_front();
    return next;
  }
  void DiscardTypeAhead() override { ++discards; }
  void Bell() override { ++bells; }
  void Sleep(int ms) override { sleeps.push_back(ms); }
  void Restore() override {}
};

std::jmp_buf end_jump;
int end_status = -1;

void CatchEnd(int status) {
  end_status = status;
  std::longjmp(end_jump, 1);
}

// The status the program ended with inside `step`, or -1 when it went on.
template <typename Step>
int EndStatusOf(Step step) {
  end_status = -1;
  if (setjmp(end_jump) == 0) step();
  return end_status;
}

std::string Row(int row) {
  const Screen& s = TheScreen();
  return std::string(reinterpret_cast<const char*>(s.chars[row - 1]),
                     kScreenColumns);
}

uint8_t AttrAt(int column, int row) {
  return TheScreen().attrs[row - 1][column - 1];
}
uint8_t CharAt(int column, int row) {
  return TheScreen().chars[row - 1][column - 1];
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreen();
    TakeBreak();
    SetConsoleHost(&host_);
    SetEndHook(CatchEnd);
  }
  void TearDown() override {
    SetConsoleHost(nullptr);
    SetEndHook(nullptr);
  }

  FakeHost host_;
};

const std::string kBlankRow(kScreenColumns, ' ');

TEST_F(ConsoleTest, StartsInLightGreyAtTopLeftWithNothingDrawn) {
  EXPECT_EQ(TheScreen().current_attr, 7);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_FALSE(TheScreen().touched);
  MoveCursor(5, 5);
  EXPECT_FALSE(TheScreen().touched);
  ConsoleWrite('x');
  EXPECT_TRUE(TheScreen().touched);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentAttrAndHomes) {
  SetForeground(14);
  SetBackground(1);
  MoveCursor(40, 20);
  ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Row(row), kBlankRow);
    EXPECT_EQ(AttrAt(1, row), 0x1E);
    EXPECT_EQ(AttrAt(80, row), 0x1E);
  }
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, EightiethCharacterOnRow25ScrollsAtOnce) {
  ClearScreen();
  MoveCursor(1, 1);
  ConsoleWrite("lost");
  MoveCursor(1, 2);
  ConsoleWrite("kept");
  SetBackground(4);
  MoveCursor(1, 25);
  const std::string line(80, 'z');
  ConsoleWrite(line);
  EXPECT_EQ(Row(1).substr(0, 4), "kept");
  EXPECT_EQ(Row(24), line);
  EXPECT_EQ(Row(25), kBlankRow);
  EXPECT_EQ(AttrAt(1, 25), 0x47);
  EXPECT_EQ(AttrAt(80, 25), 0x47);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, FullRowThenLineEndSkipsNoRow) {
  ClearScreen();
  MoveCursor(1, 11);
  ConsoleWrite("mark");
  MoveCursor(1, 10);
  ConsoleWrite(std::string(80, 'a'));
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 11);
  ConsoleEndLine();
  EXPECT_EQ(Row(11).substr(0, 5), "mark ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 12);
}

TEST_F(ConsoleTest, ControlBytes) {
  ClearScreen();
  MoveCursor(1, 3);
  ConsoleWrite("\x08");
  EXPECT_EQ(CursorColumn(), 1) << "backspace in column 1 stays";
  ConsoleWrite("ab\x07");
  EXPECT_EQ(host_.bells, 1);
  EXPECT_EQ(CursorColumn(), 3) << "bell moves nothing";
  ConsoleWrite("\x08X");
  EXPECT_EQ(Row(3).substr(0, 3), "aX ");
  ConsoleWrite("\rY");
  EXPECT_EQ(Row(3).substr(0, 3), "YX ");
  ConsoleWrite("\n");
  EXPECT_EQ(CursorColumn(), 2) << "line feed keeps the column";
  EXPECT_EQ(CursorRow(), 4);

  MoveCursor(7, 25);
  ConsoleWrite("\n");
  EXPECT_EQ(CursorColumn(), 7);
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(Row(2).substr(0, 3), "YX ") << "line feed on row 25 scrolls";
}

TEST_F(ConsoleTest, EveryOtherByteIsStoredAsAGlyph) {
  ClearScreen();
  const uint8_t bytes[] = {0, 9, 26, 27, 127, 254, 255};
  for (uint8_t b : bytes) ConsoleWrite(static_cast<char>(b));
  for (int i = 0; i < static_cast<int>(sizeof bytes); ++i) {
    EXPECT_EQ(CharAt(i + 1, 1), bytes[i]) << "byte " << int{bytes[i]};
  }
  EXPECT_EQ(CursorColumn(), 1 + static_cast<int>(sizeof bytes));
}

TEST_F(ConsoleTest, MoveCursorOutOfRangeStays) {
  MoveCursor(10, 7);
  const int bad[][2] = {{0, 5}, {81, 5}, {5, 26}, {5, 0}, {-1, -1}};
  for (const auto& p : bad) {
    MoveCursor(p[0], p[1]);
    EXPECT_EQ(CursorColumn(), 10) << p[0] << "," << p[1];
    EXPECT_EQ(CursorRow(), 7) << p[0] << "," << p[1];
  }
  MoveCursor(80, 25);
  EXPECT_EQ(CursorColumn(), 80);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ConsoleTest, ColourBits) {
  uint8_t& attr = TheScreen().current_attr;
  SetBackground(1);
  SetForeground(15);
  EXPECT_EQ(attr, 0x1F) << "white on blue";
  SetBackground(0);
  EXPECT_EQ(attr, 0x0F) << "white on black";

  SetBackground(2);
  SetForeground(16 + 4);
  EXPECT_EQ(attr, 0xA4) << "16 and above: low bits and blink";
  SetBackground(15);
  EXPECT_EQ(attr, 0xF4) << "background takes three bits, blink stays";
  SetForeground(31);
  EXPECT_EQ(attr, 0xFF);
  SetForeground(9);
  EXPECT_EQ(attr, 0x79) << "0 to 15 clears blink";
}

TEST_F(ConsoleTest, StatusLineExample) {
  ClearScreen();
  SetForeground(15);
  MoveCursor(4, 13);
  ConsoleWrite('#');
  MoveCursor(29, 13);
  ConsoleWrite('#');
  StatusLine(13, "Users Birthday Is Today!");
  EXPECT_EQ(CharAt(3, 13), 254);
  EXPECT_EQ(AttrAt(3, 13), 0x0C);
  EXPECT_EQ(CharAt(4, 13), '#') << "column 4 untouched";
  EXPECT_EQ(Row(13).substr(4, 25), "Users Birthday Is Today!#");
  for (int column = 5; column <= 28; ++column) {
    EXPECT_EQ(AttrAt(column, 13), 0x0F) << column;
  }
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 14);
}

TEST_F(ConsoleTest, LongStatusTextRunsOnIntoTheNextRow) {
  ClearScreen();
  StatusLine(13, Str255(std::string(78, 'x')));
  EXPECT_EQ(Row(13).substr(4), std::string(76, 'x'));
  EXPECT_EQ(Row(14).substr(0, 3), "xx ");
  EXPECT_EQ(CursorRow(), 15);
}

TEST_F(ConsoleTest, PutCellFillsTheLastCellWithoutScrolling) {
  ClearScreen();
  MoveCursor(1, 1);
  ConsoleWrite("top");
  MoveCursor(10, 10);
  SetForeground(12);
  PutCell(80, 25, 'L');
  PutCell(81, 25, 'x');
  PutCell(1, 0, 'x');
  EXPECT_EQ(CharAt(80, 25), 'L');
  EXPECT_EQ(AttrAt(80, 25), 0x0C);
  EXPECT_EQ(Row(1).substr(0, 3), "top");
  EXPECT_EQ(CursorColumn(), 10);
  EXPECT_EQ(CursorRow(), 10);
}

TEST_F(ConsoleTest, FunctionKeyGivesZeroThenScanCodeWithoutWaiting) {
  host_.input = {27, 'O', 'P'};
  EXPECT_EQ(GetKey(), 0);
  const size_t reads = host_.read_timeouts.size();
  EXPECT_EQ(GetKey(), 59);
  EXPECT_EQ(host_.read_timeouts.size(), reads) << "second call read nothing";
  EXPECT_GE(host_.shows, 1) << "the screen is shown before the wait";
}

TEST_F(ConsoleTest, KeysInTurn) {
  // An Esc is held for a quiet period; a timeout makes it a key.
  // Esc and a letter in one burst are Alt and that letter.
  host_.input = {
      27, ConsoleHost::kTimeout, 'a', 27, '!', 27, 'b', 3, 27, '[', '3', '~'};
  const int expected[] = {27, 'a', 27, '!', 0, 48, 3, 0, 83};
  for (int key : expected) EXPECT_EQ(GetKey(), key);
  EXPECT_LT(host_.read_timeouts[0], 0) << "no Esc held: wait for ever";
  EXPECT_EQ(host_.read_timeouts[1], 100) << "quiet period after an Esc";
}

TEST_F(ConsoleTest, BreakOnWriteDiscardsTypeAheadAndEnds255) {
  ClearScreen();
  MoveCursor(5, 3);
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] { ConsoleWrite("never"); }), 255);
  EXPECT_EQ(Row(3).substr(0, 8), "    ^C  ");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(host_.discards, 1);
  EXPECT_FALSE(TakeBreak()) << "the flag is cleared";
}

TEST_F(ConsoleTest, BreakEndsEachConsoleOperation) {
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] { ConsoleEndLine(); }), 255);
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] { ConsoleWrite('x'); }), 255);
  host_.input = {'k'};
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
  // Moving and colouring do not look at the flag.
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] {
              MoveCursor(2, 2);
              SetForeground(3);
              PutCell(1, 1, 'p');
            }),
            -1);
  EXPECT_TRUE(TakeBreak());
}

TEST_F(ConsoleTest, BreakDuringTheWaitEndsWithoutAKey) {
  host_.break_on_wait = true;
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
  EXPECT_EQ(host_.read_timeouts.size(), 1u);
}

TEST_F(ConsoleTest, EndOfInputIsTheBreakKey) {
  host_.input = {'a'};
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
  EXPECT_EQ(Row(1).substr(0, 3), "^C ");
  // An Esc typed last is a key before the end; a cut sequence is not.
  host_.input = {'b', 27};
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_EQ(EndStatusOf([] { EXPECT_EQ(GetKey(), 27); }), -1);
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
  host_.input = {27, '['};
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
}

TEST_F(ConsoleTest, BreakAfterTheKeyEndsWithScanCodeUnread) {
  host_.input = {27, '[', 'A'};
  EXPECT_EQ(GetKey(), 0);
  NoteBreak();
  EXPECT_EQ(EndStatusOf([] { GetKey(); }), 255);
}

TEST_F(ConsoleTest, ErrorBeepRingsOnceAndWaitsItsDurations) {
  ErrorBeep();
  EXPECT_EQ(host_.bells, 1);
  EXPECT_EQ(host_.sleeps, (std::vector<int>{150, 100}));
  ErrorBeep();
  EXPECT_EQ(host_.bells, 2) << "a second beep is heard too";
  ToneOn(18);
  EXPECT_EQ(host_.bells, 2) << "18 Hz and below leave the speaker alone";
  ToneOn(1000);
  ToneOn(1200);
  EXPECT_EQ(host_.bells, 3) << "a changing tone is still one sound";
  ToneOff();
}

TEST_F(ConsoleTest, PauseShowsTheScreenFirst) {
  ClearScreen();
  Pause(30);
  EXPECT_EQ(host_.shows, 1);
  EXPECT_EQ(host_.sleeps, std::vector<int>{30});
}

}  // namespace
