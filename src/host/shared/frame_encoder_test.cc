// The frame encoder alone, without a terminal: the bytes a frame sends for
// each character set and kind of erase, and which cells a later frame sends.

#include "host/shared/frame_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/tiny_term.h"

namespace {

Screen Touched() {
  Screen screen = kStartScreen;
  screen.touched = true;
  return screen;
}

std::string Encode(FrameEncoder& encoder, const Screen& screen,
                   int columns = kScreenColumns, int rows = kScreenRows) {
  std::string bytes(kMaxFrameBytes, '\0');
  bytes.resize(EncodeFrame(encoder, screen, columns, rows, bytes.data()));
  return bytes;
}

// The erase of a whole frame, in light grey on black.
constexpr std::string_view kErase = "\x1b[0;37;40m\x1b[H\x1b[2J";

TEST(FrameEncoderTest, EachCharacterSetSendsItsOwnGlyphs) {
  const struct {
    Charset charset;
    std::string glyphs;
  } cases[] = {
      {Charset::kUtf8, " ░─☺¢■A"},
      // C0 and C1 bytes are controls to an 8-bit terminal.
      {Charset::kCp437,
       " \xB0\xC4??\xFE"
       "A"},
      {Charset::kAscii, " .-??#A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyphs);
    Screen screen = Touched();
    const uint8_t bytes[] = {0x00, 0xB0, 0xC4, 0x01, 0x9B, 0xFE, 'A'};
    for (int i = 0; i < 7; ++i) screen.chars[0][i] = bytes[i];
    screen.column = 8;
    FrameEncoder encoder = {.charset = c.charset, .erases_in_colour = true};
    EXPECT_EQ(Encode(encoder, screen), std::string(kErase) +
                                           "\x1b[?7l\x1b[1;1H" + c.glyphs +
                                           "\x1b[0m\x1b[?7h\x1b[1;8H\x1b[?25h");
  }
}

TEST(FrameEncoderTest, BlankCellsAreSentWhereTheEraseLeavesNoColour) {
  Screen screen = Touched();
  screen.chars[4][9] = 'x';
  screen.attrs[0][0] = 0x17;  // a blank on blue
  for (bool erases_in_colour : {true, false}) {
    SCOPED_TRACE(erases_in_colour);
    FrameEncoder encoder = {.charset = Charset::kAscii,
                            .erases_in_colour = erases_in_colour};
    const std::string bytes = Encode(encoder, screen);
    EXPECT_TRUE(bytes.starts_with(kErase));
    TinyTerm term(80, 25);
    term.Play(bytes);
    EXPECT_EQ(term.faults, std::vector<std::string>{});
    EXPECT_EQ(term.Row(5).substr(0, 11), "         x ");
    EXPECT_EQ(term.sgr[0][0], "0;37;44");
    // The model's erase keeps no colour: a blank has one only when drawn.
    int grey = 0;
    for (const auto& row : term.sgr) {
      for (const std::string& sgr : row) grey += sgr == "0;37;40";
    }
    EXPECT_EQ(grey, erases_in_colour ? 1 : 80 * 25 - 1);
  }
}

TEST(FrameEncoderTest, ALaterFrameSendsOnlyWhatChanged) {
  FrameEncoder encoder = {.charset = Charset::kUtf8, .erases_in_colour = true};
  Screen screen = Touched();
  Encode(encoder, screen);
  screen.chars[1][2] = 'q';
  screen.attrs[1][2] = 0x9C;  // blinking light red on blue
  EXPECT_EQ(Encode(encoder, screen),
            "\x1b[?7l\x1b[2;3H\x1b[0;91;44;5mq\x1b[0m\x1b[?7h\x1b[1;1H");
  EXPECT_EQ(Encode(encoder, screen), "") << "nothing changed";
  screen.column = 7;
  screen.row = 5;
  EXPECT_EQ(Encode(encoder, screen), "\x1b[5;7H");
  screen.cursor_visible = false;
  EXPECT_EQ(Encode(encoder, screen), "\x1b[?25l");
}

// An unchanged cell lets the encoder pass runs of eight that the terminal
// already shows; a cell in them that changed in colour or glyph alone is
// still sent.
TEST(FrameEncoderTest, ACellChangedAfterAnUnchangedOneIsSent) {
  for (int column : {2, 3, 5, 8, 9, 10, 17, 18, 80}) {
    for (bool colour_only : {true, false}) {
      SCOPED_TRACE(std::to_string(column) +
                   (colour_only ? " colour" : " glyph"));
      FrameEncoder encoder = {.charset = Charset::kAscii,
                              .erases_in_colour = true};
      Screen screen = Touched();
      std::memset(screen.chars[2], 'a', kScreenColumns);
      TinyTerm term(80, 25);
      term.Play(Encode(encoder, screen));
      if (colour_only) {
        screen.attrs[2][column - 1] = 0x02;
      } else {
        screen.chars[2][column - 1] = 'b';
      }
      term.Play(Encode(encoder, screen));
      EXPECT_EQ(term.glyphs[2][column - 1], colour_only ? 'a' : 'b');
      EXPECT_EQ(term.sgr[2][column - 1], colour_only ? "0;32;40" : "0;37;40");
      EXPECT_EQ(term.Row(3), std::string(column - 1, 'a') +
                                 (colour_only ? 'a' : 'b') +
                                 std::string(80 - column, 'a'));
    }
  }
}

// Plays a frame on a terminal whose erase paints in the current colour, as
// the encoder takes one to do where `erases_in_colour` is set.
void Play(TinyTerm& term, const std::string& bytes, bool erases_in_colour) {
  if (!erases_in_colour || !bytes.starts_with(kErase)) return term.Play(bytes);
  term.Play(std::string(kErase));
  for (auto& row : term.sgr) std::fill(row.begin(), row.end(), "0;37;40");
  term.Play(bytes.substr(kErase.size()));
}

// What the screen looks like drawn whole, cell by cell, on a fresh terminal.
TinyTerm Drawn(const Screen& screen) {
  FrameEncoder encoder = {.charset = Charset::kAscii};
  TinyTerm term(80, 25);
  term.Play(Encode(encoder, screen));
  return term;
}

void ExpectShows(const TinyTerm& term, const Screen& screen) {
  const TinyTerm drawn = Drawn(screen);
  EXPECT_EQ(term.faults, std::vector<std::string>{});
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      if (term.glyphs[r][c] == drawn.glyphs[r][c] &&
          term.sgr[r][c] == drawn.sgr[r][c])
        continue;
      ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << ": "
                    << term.sgr[r][c] << " " << term.glyphs[r][c]
                    << " instead of " << drawn.sgr[r][c] << " "
                    << drawn.glyphs[r][c];
      return;
    }
  }
}

// A run of colour whose end moves along an unchanged row: only the cells
// between the old end and the new change, in colour alone.
TEST(FrameEncoderTest, AColourBoundaryThatMovesLeavesNoStaleColour) {
  for (bool erases_in_colour : {true, false}) {
    for (const int from : {1, 7, 8, 9, 40, 72, 77}) {
      for (const int shift : {-9, -3, -2, -1, 1, 2, 3, 8, 9}) {
        const int to = from + shift;
        if (to < 1 || to > 79) continue;
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to) +
                     (erases_in_colour ? ", bce" : ""));
        FrameEncoder encoder = {.charset = Charset::kAscii,
                                .erases_in_colour = erases_in_colour};
        Screen screen = Touched();
        std::memset(screen.chars[3], 'x', kScreenColumns);
        std::memset(screen.attrs[3], 0x1E, from);
        TinyTerm term(80, 25);
        Play(term, Encode(encoder, screen), erases_in_colour);
        std::memset(screen.attrs[3], kStartAttr, kScreenColumns);
        std::memset(screen.attrs[3], 0x1E, to);
        Play(term, Encode(encoder, screen), erases_in_colour);
        ExpectShows(term, screen);
      }
    }
  }
}

// Whatever frames came before, the terminal shows the last screen as a
// whole frame on a fresh one does: random screens changed in every way a
// screen changes, a cell, a run of one colour, a boundary moved, all of it.
TEST(FrameEncoderTest, AnySequenceOfFramesShowsTheLastScreen) {
  std::mt19937 random(2026);
  const auto below = [&](int n) { return static_cast<int>(random() % n); };
  for (bool erases_in_colour : {true, false}) {
    for (int sequence = 0; sequence < 150; ++sequence) {
      SCOPED_TRACE(std::to_string(sequence) +
                   (erases_in_colour ? ", bce" : ""));
      FrameEncoder encoder = {.charset = Charset::kAscii,
                              .erases_in_colour = erases_in_colour};
      TinyTerm term(80, 25);
      Screen screen = Touched();
      for (int frame = 0; frame < 8; ++frame) {
        const int r = below(kScreenRows);
        const int c = below(kScreenColumns);
        const uint8_t attr = below(3) == 0   ? 0xFF
                             : below(2) == 0 ? kStartAttr
                                             : static_cast<uint8_t>(random());
        switch (below(4)) {
          case 0:  // a few cells
            for (int i = 0; i < 5; ++i) {
              screen.chars[below(kScreenRows)][below(kScreenColumns)] =
                  'a' + below(3);
              screen.attrs[below(kScreenRows)][below(kScreenColumns)] = attr;
            }
            break;
          case 1:  // a run of one colour
            std::memset(screen.attrs[r] + c, attr,
                        std::min(1 + below(30), kScreenColumns - c));
            break;
          case 2:  // a run of glyphs in the colour before them
            std::memset(screen.chars[r] + c, 'k' + below(3),
                        std::min(1 + below(30), kScreenColumns - c));
            break;
          default:  // most of the screen
            for (int i = 0; i < 1500; ++i) {
              screen.chars[below(kScreenRows)][below(kScreenColumns)] =
                  ' ' + below(3);
              screen.attrs[below(kScreenRows)][below(kScreenColumns)] =
                  below(2) ? attr : kStartAttr;
            }
        }
        Play(term, Encode(encoder, screen), erases_in_colour);
        ExpectShows(term, screen);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(FrameEncoderTest, AFrameNotShownOrANewSizeIsSentWhole) {
  FrameEncoder encoder = {.charset = Charset::kAscii, .erases_in_colour = true};
  Screen screen = Touched();
  screen.chars[0][0] = 'z';
  screen.column = 70;
  screen.row = 20;
  Encode(encoder, screen);
  encoder.shown.valid = false;
  const std::string again = Encode(encoder, screen);
  EXPECT_EQ(again, std::string(kErase) +
                       "\x1b[?7l\x1b[1;1Hz\x1b[0m\x1b[?7h\x1b[20;70H\x1b[?25h");
  // A smaller terminal: the top left part, the cursor within it.
  screen.chars[0][39] = 'y';
  screen.chars[0][40] = 'w';
  EXPECT_EQ(Encode(encoder, screen, 40, 10),
            std::string(kErase) +
                "\x1b[?7l\x1b[1;1Hz\x1b[1;40Hy\x1b[0m\x1b[?7h\x1b[10;40H"
                "\x1b[?25h");
}

// A screen that each character set sends its own way, with colours that
// each kind of erase leaves to be drawn or not, made when the program is
// built.
constexpr Screen kPreparedScreen = [] {
  Screen screen = kStartScreen;
  screen.touched = true;
  const uint8_t glyphs[] = {0xDA, 0xC4, 0xBF, 'A', 0x01, 0x9B, 0xFE, ' '};
  for (int i = 0; i < 8; ++i) {
    screen.chars[2][10 + i] = glyphs[i];
    screen.attrs[2][10 + i] = static_cast<uint8_t>(0x1F - i);
  }
  screen.chars[24][79] = 0xDB;
  screen.attrs[24][79] = 0xCE;
  screen.column = 7;
  screen.row = 9;
  screen.cursor_visible = false;
  return screen;
}();

std::string EncodePrepared(FrameEncoder& encoder, const Screen& screen,
                           const PreparedFrame& prepared, int columns = 80,
                           int rows = 25) {
  std::string bytes(kMaxFrameBytes, '\0');
  bytes.resize(
      EncodeFrame(encoder, screen, columns, rows, prepared, bytes.data()));
  return bytes;
}

void ExpectSameShown(const Shown& a, const Shown& b) {
  EXPECT_EQ(a.valid, b.valid);
  EXPECT_EQ(a.columns, b.columns);
  EXPECT_EQ(a.rows, b.rows);
  EXPECT_EQ(std::memcmp(a.chars, b.chars, sizeof a.chars), 0);
  EXPECT_EQ(std::memcmp(a.attrs, b.attrs, sizeof a.attrs), 0);
  EXPECT_EQ(a.cursor_column, b.cursor_column);
  EXPECT_EQ(a.cursor_row, b.cursor_row);
  EXPECT_EQ(a.cursor_visible, b.cursor_visible);
}

constexpr Charset kCharsets[] = {Charset::kUtf8, Charset::kCp437,
                                 Charset::kAscii};

// The prepared frame is the one the encoder makes, on every kind of
// terminal, and leaves the encoder as that frame does: the next frame sends
// the same changes.
TEST(PreparedFrameTest, IsTheFrameTheEncoderMakesOnEachKindOfTerminal) {
  const PreparedFrame& prepared = kPreparedFrame<&kPreparedScreen>;
  for (Charset charset : kCharsets) {
    for (bool erases_in_colour : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(charset)) +
                   (erases_in_colour ? ", bce" : ""));
      FrameEncoder from_prepared = {charset, erases_in_colour, {}};
      FrameEncoder encoded = from_prepared;
      const std::string frame = Encode(encoded, kPreparedScreen);
      EXPECT_EQ(EncodePrepared(from_prepared, kPreparedScreen, prepared),
                frame);
      ExpectSameShown(from_prepared.shown, encoded.shown);
      Screen next = kPreparedScreen;
      next.chars[2][12] = 'x';
      next.attrs[20][0] = 0x47;
      next.cursor_visible = true;
      EXPECT_EQ(Encode(from_prepared, next), Encode(encoded, next));
    }
  }
}

// Where the frame is not whole, the terminal not of the PC's size or the
// screen not the prepared one in what a frame shows, the encoder makes the
// frame itself; everywhere else it takes the prepared frame of the kind of
// terminal, told apart here by a letter each.
TEST(PreparedFrameTest, IsTakenOnlyWhereItIsExact) {
  const PreparedFrame marked = {&kPreparedScreen, "abcdef", {1, 2, 3, 4, 5, 6}};
  const Screen other = Touched();
  const struct Case {
    const char* name;
    bool prepared;
    void (*before)(FrameEncoder& encoder, const Screen& other);
    void (*change)(Screen& screen);
    int columns;
    int rows;
  } cases[] = {
      {"a fresh terminal", true, nullptr, nullptr, 80, 25},
      {"repainted", true,
       [](FrameEncoder& e, const Screen& o) {
         Encode(e, o);
         e.shown.valid = false;
       },
       nullptr, 80, 25},
      {"grown to 80 by 25", true,
       [](FrameEncoder& e, const Screen& o) { Encode(e, o, 40, 10); }, nullptr,
       80, 25},
      {"another current colour", true, nullptr,
       [](Screen& s) { s.current_attr = 0x4F; }, 80, 25},
      {"a frame shown before", false,
       [](FrameEncoder& e, const Screen& o) { Encode(e, o); }, nullptr, 80, 25},
      {"80 by 24", false, nullptr, nullptr, 80, 24},
      {"79 by 25", false, nullptr, nullptr, 79, 25},
      {"40 by 10", false, nullptr, nullptr, 40, 10},
      {"a glyph", false, nullptr, [](Screen& s) { s.chars[24][79] = 'q'; }, 80,
       25},
      {"a colour", false, nullptr, [](Screen& s) { s.attrs[0][0] = 0x17; }, 80,
       25},
      {"the cursor's column", false, nullptr, [](Screen& s) { ++s.column; }, 80,
       25},
      {"the cursor's row", false, nullptr, [](Screen& s) { ++s.row; }, 80, 25},
      {"the cursor shown", false, nullptr,
       [](Screen& s) { s.cursor_visible = true; }, 80, 25},
  };
  for (const Case& c : cases) {
    for (Charset charset : kCharsets) {
      for (bool erases_in_colour : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", charset " +
                     std::to_string(static_cast<int>(charset)) +
                     (erases_in_colour ? ", bce" : ""));
        FrameEncoder encoder = {charset, erases_in_colour, {}};
        if (c.before != nullptr) c.before(encoder, other);
        FrameEncoder encoded = encoder;
        Screen screen = kPreparedScreen;
        if (c.change != nullptr) c.change(screen);
        const std::string bytes =
            EncodePrepared(encoder, screen, marked, c.columns, c.rows);
        if (c.prepared) {
          const int n = static_cast<int>(charset) * 2 + erases_in_colour;
          EXPECT_EQ(bytes, std::string(1, static_cast<char>('a' + n)));
          Encode(encoded, screen, c.columns, c.rows);
        } else {
          EXPECT_EQ(bytes, Encode(encoded, screen, c.columns, c.rows));
        }
        ExpectSameShown(encoder.shown, encoded.shown);
      }
    }
  }
}

TEST(FrameEncoderTest, TheRestoreGivesBackWrapColoursAndTheCursor) {
  FrameEncoder encoder = {.charset = Charset::kAscii, .erases_in_colour = true};
  Screen screen = Touched();
  screen.column = 12;
  screen.row = 7;
  screen.cursor_visible = false;
  Encode(encoder, screen);
  char bytes[kMaxRestoreBytes];
  const int length = EncodeRestore(encoder.shown, bytes);
  EXPECT_EQ(std::string(bytes, length), "\x1b[?7h\x1b[0m\x1b[?25h\x1b[7;12H");
}

}  // namespace
