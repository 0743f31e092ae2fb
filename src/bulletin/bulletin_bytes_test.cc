// Every byte of both bulletin files in both variants, spelled line by line
// in the notation the bulletins are described in: "ESC" for byte 27, glyphs
// for their CP437 bytes, counts of spaces and of repeated glyphs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletins.h"
#include "host/file_system.h"
#include "testing/cp437.h"
#include "testing/temp_dir.h"

namespace {

using Variant = BulletinVariant;

// A line as described: "ESC" is byte 27 and glyphs are CP437 bytes.
std::string Spell(std::string_view described) {
  std::string text;
  for (size_t at = 0; at < described.size();) {
    if (described.substr(at, 3) == "ESC") {
      text += '\x1B';
      at += 3;
    } else {
      text += described[at++];
    }
  }
  return Utf8ToCp437(text);
}

std::string Times(int n, std::string_view described) {
  std::string text;
  for (int i = 0; i < n; ++i) text += Spell(described);
  return text;
}

std::string Spaces(int n) { return std::string(n, ' '); }
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// A line's bytes without CR LF, and the length the description gives it.
struct Line {
  std::string bytes;
  int length;
};

const Line kHeader = {Byte(5) + Byte(12) + Byte(2) + Byte(3), 4};

std::vector<Line> PlainLines(Variant variant, const std::string& minutes) {
  const int m = static_cast<int>(minutes.size());
  const Line separator = {Spaces(4) + Times(63, "═") + Spaces(1), 68};
  const Line blank = {Spaces(68), 68};
  std::vector<Line> lines = {
      kHeader,
      {Spaces(16) + Spell("┌╦   ╦┐ ┌╦═══╦┐ ┌╦═══╦┐ ┌╦═══╦┐ ┌╦   ╦┐") +
           Spaces(13),
       68},
      {Spaces(16) + Spell("├╬═══╬┤ ├╬═══╬┤ │╠═══╩┘ │╠═══╩┘ └╩═══╣│") +
           Spaces(13),
       68},
      {Spaces(16) + Spell("└╩   ╩┘ └╩   ╩┘ └╩      └╩      └╩═══╩┘") +
           Spaces(13),
       68},
      blank,
      blank,
      {Spaces(4) +
           Spell("┌╦══╦┐  ┌╦═╦═╦┐ ┌╦═══╦┐ ┌╦═╦═╦┐ ┌╦   ╦┐ ┌╦══╦─┐ ┌╦═══╦┐ "
                 "┌╦   ╦┐") +
           Spaces(1),
       68},
      {Spaces(4) +
           Spell("│╠══╩╦┐    ║    │╠══╦╩┘    ║    ├╬═══╬┤ │║  ╚╦┤ ├╬═══╬┤ "
                 "└╩═══╣│") +
           Spaces(1),
       68},
      {Spaces(4) +
           Spell("└╩═══╩┘ └╩═╩═╩┘ └╩  ╚═┘    ╩    └╩   ╩┘ └╩═══╩┘ └╩   ╩┘ "
                 "└╩═══╩┘") +
           Spaces(1),
       68},
      separator,
  };
  if (variant == Variant::GreetingOnly) {
    lines.insert(lines.end(),
                 {blank,
                  {Spaces(19) + "We hope you enjoy your special day!", 54},
                  blank});
  } else {
    lines.insert(
        lines.end(),
        {{Spaces(12) + "To help you enjoy your special day, Your sysop" +
              Spaces(10),
          68},
         {Spaces(12) + "is giving you the gift of extra on-line time!" +
              Spaces(11),
          68},
         blank,
         {Spaces(15) + "We hope you enjoy an extra" + Spaces(1) + minutes +
              Spaces(1) + "minutes!" + Spaces(7),
          58 + m},
         blank});
  }
  lines.insert(lines.end(),
               {separator,
                {Spaces(7) + "Created By: Natalbox v2.5sf" + Spaces(7), 41},
                separator,
                {"", 0},
                {Byte(16), 1},
                {"", 0}});
  return lines;
}

std::vector<Line> ColourLines(Variant variant, const std::string& minutes) {
  if (variant == Variant::GreetingOnly) {
    return {
        kHeader,
        {Spell("ESC[?7hESC[40mESC[2JESC[0;1m ESC[D") + Byte(5) +
             Spell(" ESC[D") + Byte(12) + Spell(" ESC[D") + Byte(2) +
             Spell(" ESC[D") + Byte(3) +
             Spell("ESC[2;1HESC[16CESC[0m┌╦   ESC[1m╦┐ ESC[0m┌╦═ESC[s"),
         77},
        {Spell("ESC[uESC[1m══╦┐ ESC[0m┌╦═ESC[1m══╦┐ ESC[0m┌╦═ESC[1m══╦┐ "
               "ESC[0m┌╦   ESC[1m╦┐ESC[3;1HESC[16CESC[s"),
         73},
        {Spell("ESC[uESC[0;36m├╬═ESC[1m══╬┤ ESC[0;36m├╬═ESC[1m══╬┤ "
               "ESC[0;36m│╠═ESC[1m══╩┘ ESC[0;36m│╠═ESC[1m══ESC[s"),
         79},
        {Spell("ESC[u╩┘ ESC[0;36m└╩═ESC[1m══╣│ESC[4;1HESC[16CESC[0;34m└╩   "
               "ESC[1m╩┘ ESC[0;34m└╩   ESC[1m╩┘ ESC[s"),
         76},
        {Spell("ESC[uESC[0;34m└╩ESC[6C└╩ESC[6C└╩═ESC[1m══╩┘ESC[5;1HESC[6;"
               "1HESC[7;1H    ESC[0m┌╦═ESC[1m═╦┐  ESC[0m┌ESC[s"),
         79},
        {Spell("ESC[u╦═ESC[1m╦═╦┐ ESC[0m┌╦═ESC[1m══╦┐ ESC[0m┌╦═ESC[1m╦═╦┐ "
               "ESC[0m┌╦   ESC[1m╦┐ ESC[0m┌╦═ESC[1m═╦─ESC[s"),
         79},
        {Spell("ESC[u┐ ESC[0m┌╦═ESC[1m══╦┐ ESC[0m┌╦   ESC[1m╦┐ESC[8;1H    "
               "ESC[0;36m│╠═ESC[1m═╩╦┐    ║    ESC[s"),
         76},
        {Spell("ESC[uESC[0;36m│╠═ESC[1m═╦╩┘    ║    ESC[0;36m├╬═ESC[1m══╬┤ "
               "ESC[0;36m│║  ESC[1m╚╦┤ ESC[0;36m├ESC[s"),
         79},
        {Spell("ESC[u╬═ESC[1m══╬┤ ESC[0;36m└╩═ESC[1m══╣│ESC[9;1H    "
               "ESC[0;34m└╩═ESC[1m══╩┘ ESC[0;34m└╩═ESC[1m╩ESC[s"),
         79},
        {Spell("ESC[u═╩┘ ESC[0;34m└╩  ESC[1m╚═┘    ╩    ESC[0;34m└╩   "
               "ESC[1m╩┘ ESC[0;34m└╩═ESC[1m══╩┘ ESC[s"),
         75},
        {Spell("ESC[uESC[0;34m└╩   ESC[1m╩┘ ESC[0;34m└╩═ESC[1m══╩┘ESC[10;"
               "1H    ESC[30m") +
             Times(20, "═") + Spell("ESC[s"),
         79},
        {Spell("ESC[u") + Times(43, "═") +
             Spell("ESC[11;1HESC[12;1HESC[18CESC[37mWe hopESC[s"),
         79},
        {Spell("ESC[ue you enjoy your special day!ESC[13;1HESC[14;1H    "
               "ESC[30m") +
             Times(21, "═") + Spell("ESC[s"),
         79},
        {Spell("ESC[u") + Times(42, "═") +
             Spell("ESC[15;1HESC[7CESC[0;36mCreated By: ") + Spell("ESC[s"),
         78},
        {Spell("ESC[u") + "Natalbox v2.5sf" + Spell("ESC[16;1H") +
             Spell("ESC[1;37m") + Spell("ESC[17;1H    ESC[30m") +
             Times(28, "═") + Spell("ESC[s"),
         79},
        {Spell("ESC[u") + Times(35, "═") + Spell("ESC[18;1H ESC[D") + Byte(16) +
             Spell("ESC[19;1HESC[255D"),
         63},
    };
  }
  return {
      kHeader,
      {Spell("ESC[40mESC[2JESC[2;1HESC[16CESC[0m┌╦   ESC[1m╦┐ ESC[0m┌╦═ESC["
             "1m══╦┐ ESC[0m┌ESC[s"),
       60},
      {Spell("ESC[u╦═ESC[1m══╦┐ ESC[0m┌╦═ESC[1m══╦┐ ESC[0m┌╦   ESC[1m╦┐ESC["
             "3;1HESC[16CESC[s"),
       59},
      {Spell("ESC[uESC[0;36m├╬═ESC[1m══╬┤ ESC[0;36m├╬═ESC[1m══╬┤ ESC[0;36m│"
             "╠═ESC[1m══ESC[s"),
       60},
      {Spell("ESC[u╩┘ ESC[0;36m│╠═ESC[1m══╩┘ ESC[0;36m└╩═ESC[1m══╣│ESC[4;"
             "1HESC[16CESC[s"),
       57},
      {Spell("ESC[uESC[0;34m└╩   ESC[1m╩┘ ESC[0;34m└╩   ESC[1m╩┘ ESC[0;34m└"
             "╩ESC[6C└╩ESC[s"),
       59},
      {Spell("ESC[uESC[6C└╩═ESC[1m══╩┘ESC[5;1HESC[6;1HESC[7;1H    ESC[0m┌╦"
             "═ESC[1m═╦┐  ESC[s"),
       59},
      {Spell("ESC[uESC[0m┌╦═ESC[1m╦═╦┐ ESC[0m┌╦═ESC[1m══╦┐ ESC[0m┌╦═ESC[1m"
             "╦═╦┐ ESC[0m┌╦ESC[s"),
       60},
      {Spell("ESC[u   ESC[1m╦┐ ESC[0m┌╦═ESC[1m═╦─┐ ESC[0m┌╦═ESC[1m══╦┐ "
             "ESC[0m┌╦   ESC[s"),
       57},
      {Spell("ESC[uESC[1m╦┐ESC[8;1H    ESC[0;36m│╠═ESC[1m═╩╦┐    ║    "
             "ESC[0;36m│╠═ESC[s"),
       59},
      {Spell("ESC[uESC[1m═╦╩┘    ║    ESC[0;36m├╬═ESC[1m══╬┤ ESC[0;36m│║  "
             "ESC[1m╚╦┤ESC[s"),
       60},
      {Spell("ESC[u ESC[0;36m├╬═ESC[1m══╬┤ ESC[0;36m└╩═ESC[1m══╣│ESC[9;1H  "
             "  ESC[s"),
       54},
      {Spell("ESC[uESC[0;34m└╩═ESC[1m══╩┘ ESC[0;34m└╩═ESC[1m╩═╩┘ ESC[0;34m"
             "└╩  ESC[1m╚ESC[s"),
       60},
      {Spell("ESC[u═┘    ╩    ESC[0;34m└╩   ESC[1m╩┘ ESC[0;34m└╩═ESC[1m══╩┘ "
             "ESC[s"),
       55},
      {Spell("ESC[uESC[0;34m└╩   ESC[1m╩┘ ESC[0;34m└╩═ESC[1m══╩┘ESC[10;1H  "
             "  ESC[30m═ESC[s"),
       60},
      {Spell("ESC[u") + Times(54, "═") + Spell("ESC[s"), 60},
      {Spell("ESC[u") + Times(8, "═") +
           Spell("ESC[11;1HESC[12CESC[37mTo help you enjoy your speciaESC[s"),
       60},
      {Spell("ESC[ul day, Your sysopESC[12;1HESC[12Cis giving you the gift "
             "ofESC[s"),
       60},
      {Spell("ESC[u extra on-line time!ESC[13;1HESC[14;1HESC[15CWe hope you "
             "enjESC[s"),
       60},
      // The minutes go in as they are, never through Spell.
      {Spell("ESC[uoy an extra ESC[35m") + minutes +
           Spell(" ESC[37mminutes!ESC[15;1HESC[16;1H    ESC[s"),
       55 + static_cast<int>(minutes.size())},
      {Spell("ESC[uESC[30m") + Times(49, "═") + Spell("ESC[s"), 60},
      {Spell("ESC[u") + Times(14, "═") +
           Spell("ESC[17;1HESC[7CESC[0;36mCreated By: ") + Spell("ESC[s"),
       50},
      {Spell("ESC[u") + "Natalbox v2.5sf" + Spaces(3) + Spell("ESC[18;1H") +
           Spell("ESC[1;37m") + Spell("ESC[19;1H    ESC[30m") + Times(6, "═") +
           Spell("ESC[s"),
       60},
      {Spell("ESC[u") + Times(54, "═") + Spell("ESC[s"), 60},
      {Byte(16), 1},
      {Spell("ESC[u") + Times(3, "═") + Spell("ESC[0mESC[255D"), 16},
  };
}

// The whole file: every line, the last included, ends in CR LF. A line
// whose spelling misses its stated length fails here, before any file is
// compared, so that a slip in this file is not taken for the program's.
std::string FileOf(const std::vector<Line>& lines) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(static_cast<int>(lines[i].bytes.size()), lines[i].length)
        << "expected line " << i + 1;
    bytes += lines[i].bytes + "\r\n";
  }
  return bytes;
}

// Readable bytes, quoted so that trailing spaces show: ESC as "ESC",
// other controls as \xNN, CP437 as glyphs.
std::string Shown(std::string_view bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "ESC";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += Cp437ToUtf8(std::string_view(reinterpret_cast<char*>(&c), 1));
    }
  }
  return text + "\"";
}

// The line of `bytes` that holds `offset`, with its 1-based number.
std::string LineAt(const std::string& bytes, size_t offset, int* number) {
  // The last CR LF that ends before the offset, so that a difference in a
  // CR LF is shown in the line it ends.
  const size_t start =
      offset < 2 ? std::string::npos : bytes.rfind("\r\n", offset - 2);
  const size_t from = start == std::string::npos ? 0 : start + 2;
  *number = 1;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos && at < from;
       at = bytes.find("\r\n", at + 2))
    ++*number;
  const size_t end = bytes.find("\r\n", from);
  return bytes.substr(from, end == std::string::npos ? end : end - from);
}

testing::AssertionResult SameBytes(const std::string& actual,
                                   const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  size_t offset = 0;
  while (offset < actual.size() && offset < expected.size() &&
         actual[offset] == expected[offset])
    ++offset;
  int actual_number = 0;
  int expected_number = 0;
  const std::string actual_line = LineAt(actual, offset, &actual_number);
  const std::string expected_line = LineAt(expected, offset, &expected_number);
  return testing::AssertionFailure()
         << actual.size() << " bytes written, " << expected.size()
         << " expected; first difference at offset " << offset << "\n"
         << "written  line " << actual_number << ": " << Shown(actual_line)
         << "\nexpected line " << expected_number << ": "
         << Shown(expected_line);
}

const char* Name(Variant variant) {
  return variant == Variant::GreetingOnly ? "GreetingOnly" : "WithGift";
}

TEST(BulletinBytesTest, BothFilesOfBothVariantsAreExactlyAsDescribed) {
  // 255 bytes is the most a setting holds; a second byte value shows that
  // the text is copied, not repeated from its first byte.
  const std::string longest = std::string(254, '9') + "0";
  const std::vector<std::string> minutes_texts = {"30", "",    "1234567",
                                                  "-5", "abc", longest};
  for (Variant variant : {Variant::GreetingOnly, Variant::WithGift}) {
    for (const std::string& minutes : minutes_texts) {
      SCOPED_TRACE(std::string(Name(variant)) + ", ExtraMinutes of " +
                   std::to_string(minutes.size()) + " bytes \"" +
                   minutes.substr(0, 12) + "\"");
      TempDir dir;
      dir.MakeDir("display");
      HostFileSystem disk;
      WriteBulletins(disk, variant, {Str255("display"), Str255(minutes)});
      EXPECT_TRUE(SameBytes(dir.Read("display/sfbday.BBS"),
                            FileOf(PlainLines(variant, minutes))))
          << "sfbday.BBS";
      EXPECT_TRUE(SameBytes(dir.Read("display/sfbday.clr"),
                            FileOf(ColourLines(variant, minutes))))
          << "sfbday.clr";
    }
  }
}

}  // namespace
