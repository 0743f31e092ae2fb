// What a caller's terminal shows of the colour bulletin, drawn from the
// bytes WriteBulletins writes and held against the plain bulletin beside it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletins.h"
#include "harness.h"
#include "host/host_file_system.h"
#include "testing/cp437.h"

namespace {

using e2e::Cell;
using e2e::RenderStream;
using e2e::ScreenImage;
using Variant = BulletinVariant;

// PC colours as the screen reports them.
constexpr int kBlue = 1;
constexpr int kCyan = 3;
constexpr int kMagenta = 5;
constexpr int kWhite = 7;
constexpr int kBright = 8;  // added to a colour; alone, dark grey

struct Bulletins {
  std::string plain;
  std::string colour;
};

Bulletins Write(Variant variant, const std::string& minutes) {
  e2e::TempDir dir;
  HostFileSystem disk;
  WriteBulletins(disk, variant, {Str255(dir.path()), Str255(minutes)});
  return {dir.Read("sfbday.BBS"), dir.Read("sfbday.clr")};
}

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < bytes.size(); start = end + 2) {
    end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Separator() {
  std::string line;
  for (int i = 0; i < 63; ++i) line += "═";
  return line;
}

// A run of text on the screen and the colour it must show in.
struct Segment {
  int column;
  std::string text;  // UTF-8, one glyph per cell
  int fg;
  bool bold;
};

// Number of cells a UTF-8 text takes, one per glyph.
int Glyphs(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// The row holds the segments and nothing else; every cell of a segment,
// blanks included, has the segment's colour.
void ExpectRow(const ScreenImage& screen, int row,
               const std::vector<Segment>& segments) {
  std::string expected;
  int column = 1;
  for (const Segment& s : segments) {
    expected += std::string(s.column - column, ' ') + s.text;
    column = s.column + Glyphs(s.text);
    for (int i = 0; i < Glyphs(s.text); ++i) {
      const Cell& cell = screen.At(s.column + i, row);
      EXPECT_EQ(cell.fg, s.fg) << "row " << row << ", column " << s.column + i;
      EXPECT_EQ(cell.bold, s.bold)
          << "row " << row << ", column " << s.column + i;
    }
  }
  EXPECT_EQ(screen.Row(row), Trimmed(expected)) << "row " << row;
}

// Rows 10 on, each with its segments; rows not listed are empty.
std::vector<std::vector<Segment>> LowerRows(Variant variant,
                                            const std::string& minutes) {
  const Segment separator = {5, Separator(), kBright, true};
  const Segment credit = {8, "Created By: Natalbox v2.5sf", kCyan, false};
  const int white = kBright + kWhite;
  std::vector<std::vector<Segment>> rows(ScreenImage::kRows + 1);
  rows[10] = {separator};
  if (variant == Variant::GreetingOnly) {
    rows[12] = {{19, "We hope you enjoy your special day!", white, true}};
    rows[14] = {separator};
    rows[15] = {credit};
    rows[17] = {separator};
  } else {
    rows[11] = {
        {13, "To help you enjoy your special day, Your sysop", white, true}};
    rows[12] = {
        {13, "is giving you the gift of extra on-line time!", white, true}};
    // The blank after the number is written before the colour goes back.
    rows[14] = {
        {16, "We hope you enjoy an extra ", white, true},
        {43, minutes + " ", kBright + kMagenta, true},
        {44 + static_cast<int>(minutes.size()), "minutes!", white, true}};
    rows[16] = {separator};
    rows[17] = {credit};
    rows[19] = {separator};
  }
  return rows;
}

// The screen as it stands after `prefix`, with one more glyph written to
// show the attributes then in force where the cursor stands.
struct Pen {
  int column;
  int row;
  int fg;
  bool bold;
};
Pen PenAfter(std::string_view prefix) {
  const ScreenImage screen = RenderStream(std::string(prefix) + "X");
  const ScreenImage before = RenderStream(prefix);
  const Cell& cell = screen.At(before.cursor_column, before.cursor_row);
  EXPECT_EQ(cell.text, "X");
  return {before.cursor_column, before.cursor_row, cell.fg, cell.bold};
}

void ExpectSameScreen(const ScreenImage& a, const ScreenImage& b) {
  for (int row = 1; row <= ScreenImage::kRows; ++row) {
    EXPECT_EQ(a.Row(row), b.Row(row)) << "row " << row;
    for (int column = 1; column <= ScreenImage::kColumns; ++column) {
      const Cell& x = a.At(column, row);
      const Cell& y = b.At(column, row);
      EXPECT_TRUE(x.fg == y.fg && x.bg == y.bg && x.bold == y.bold)
          << "column " << column << ", row " << row;
    }
  }
  EXPECT_EQ(a.cursor_column, b.cursor_column);
  EXPECT_EQ(a.cursor_row, b.cursor_row);
  EXPECT_EQ(a.lines_scrolled, b.lines_scrolled);
}

struct Case {
  Variant variant;
  std::string minutes;
};

const Case kCases[] = {
    {Variant::GreetingOnly, "30"},
    {Variant::WithGift, "30"},
    {Variant::WithGift, ""},
    {Variant::WithGift, "123456789"},
};

std::string Name(const Case& c) {
  return std::string(c.variant == Variant::GreetingOnly ? "GreetingOnly"
                                                        : "WithGift") +
         ", ExtraMinutes \"" + c.minutes + "\"";
}

TEST(BulletinRenderTest, LettersHoldThePlainGlyphsInTheirRowColours) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c));
    const Bulletins bulletins = Write(c.variant, c.minutes);
    const std::vector<std::string> plain = SplitLines(bulletins.plain);
    ASSERT_GE(plain.size(), 10u);
    const ScreenImage screen = RenderStream(bulletins.colour);
    int glyphs = 0;
    for (int row : {2, 3, 4, 7, 8, 9}) {
      EXPECT_EQ(screen.Row(row), Trimmed(Cp437ToUtf8(plain[row - 1])))
          << "row " << row;
      const int first = row < 5 ? 17 : 5;
      const int colour = row % 5 == 2 ? kWhite : row % 5 == 3 ? kCyan : kBlue;
      for (int column = 1; column <= ScreenImage::kColumns; ++column) {
        const Cell& cell = screen.At(column, row);
        if (cell.text == " ") continue;
        ++glyphs;
        ASSERT_GE(column, first);
        const bool bright = (column - first) % 8 >= 3;
        EXPECT_EQ(cell.fg, colour + (bright ? kBright : 0))
            << "column " << column << ", row " << row;
        EXPECT_EQ(cell.bold, bright) << "column " << column << ", row " << row;
      }
    }
    EXPECT_EQ(glyphs, 216);
  }
}

TEST(BulletinRenderTest, MessagesSeparatorsAndCreditInPlace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c));
    const ScreenImage screen = RenderStream(Write(c.variant, c.minutes).colour);
    const std::vector<std::vector<Segment>> rows =
        LowerRows(c.variant, c.minutes);
    for (int row : {1, 5, 6}) EXPECT_EQ(screen.Row(row), "") << "row " << row;
    for (int row = 10; row <= ScreenImage::kRows; ++row) {
      ExpectRow(screen, row, rows[row]);
    }
    EXPECT_EQ(screen.lines_scrolled, 0);
    EXPECT_EQ(screen.cursor_column, 1);
    EXPECT_EQ(screen.cursor_row, 20);
  }
}

TEST(BulletinRenderTest, Byte16AndTheAttributesLeftBehind) {
  const struct {
    Variant variant;
    Pen byte16;  // where and in what attributes byte 16 is written
    Pen end;     // the attributes the caller's terminal is left with
  } cases[] = {
      {Variant::GreetingOnly, {1, 18, kBright, true}, {1, 20, kBright, true}},
      {Variant::WithGift, {1, 20, kBright, true}, {1, 20, kWhite, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name({c.variant, "30"}));
    const std::string colour = Write(c.variant, "30").colour;
    const size_t at = colour.find('\x10');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(colour.find('\x10', at + 1), std::string::npos);
    for (const auto& [pen, expected] :
         {std::pair{PenAfter(colour.substr(0, at)), c.byte16},
          std::pair{PenAfter(colour), c.end}}) {
      EXPECT_EQ(pen.column, expected.column);
      EXPECT_EQ(pen.row, expected.row);
      EXPECT_EQ(pen.fg, expected.fg);
      EXPECT_EQ(pen.bold, expected.bold);
    }
  }
}

TEST(BulletinRenderTest, LineBreaksLeaveNoTrace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Name(c));
    const std::string colour = Write(c.variant, c.minutes).colour;
    const std::string joint = "\x1B[s\r\n\x1B[u";
    std::string joined = colour;
    int joints = 0;
    for (size_t at; (at = joined.find(joint)) != std::string::npos; ++joints) {
      joined.erase(at, joint.size());
    }
    // Lines 2 to 17 of GreetingOnly, 2 to 24 of WithGift, meet at joints.
    EXPECT_EQ(joints, c.variant == Variant::GreetingOnly ? 15 : 22);
    ExpectSameScreen(RenderStream(joined), RenderStream(colour));
  }
}

}  // namespace
