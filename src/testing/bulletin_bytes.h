/*
 * Builds the expected lines of the plain and the colour bulletin, each as CP437 bytes paired with
 * a length written down separately. Spell translates the notation, and the small helpers supply
 * runs and control bytes to join to it. PlainLines and ColourLines assemble these in file order,
 * choosing the text by variant; the minutes appear only when the variant is not GreetingOnly.
 * Comparing a length with its bytes, and adding the line ends, is left to the caller.
 */
#ifndef NATALBOX_TESTING_BULLETIN_BYTES_H_
#define NATALBOX_TESTING_BULLETIN_BYTES_H_

// Every byte of both bulletin files in both variants, spelled line by line
// in the notation the bulletins are described in: "ESC" for byte 27, glyphs
// for their CP437 bytes, counts of spaces and of repeated glyphs. Written
// apart from the program's own tables, so that the two can be held against
// each other.

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletins.h"
#include "testing/cp437.h"

namespace bulletin_bytes {

using Variant = BulletinVariant;

// A line as described: "ESC" is byte 27 and glyphs are CP437 bytes.
inline std::string Spell(std::string_view described) {
  // Works in two passes: "ESC" becomes byte 27 first, then the glyphs become CP437 bytes, which
  // leaves byte 27 alone since it is below 0x80. "ESC[D" thus gives 3 bytes. The three letters are
  // replaced wherever they stand, so text from outside must not pass through here.
  std::string text;
  for (size_t at = 0; at < described.size();) {
    if (described.substr(at, 3) == "ESC") {
      text += '\x1B';
      at += 3;
    } else {
      // Copying a UTF-8 glyph byte by byte is harmless: its bytes are all 0x80 or above and cannot
      // begin an "ESC".
      text += described[at++];
    }
  }
  return Utf8ToCp437(text);
}

// The count is of glyphs, which is also the count of bytes in the result: 63 of "═" take 189 bytes
// in UTF-8 but 63 in CP437. A count of zero gives an empty string.
inline std::string Times(int n, std::string_view described) {
  std::string text;
  for (int i = 0; i < n; ++i) text += Spell(described);
  return text;
}

// n must not be negative, as it would turn into a huge size.
inline std::string Spaces(int n) { return std::string(n, ' '); }
// Uses the count constructor, so that even the value 0 would make a string of one byte.
inline std::string Byte(int value) {
  return std::string(1, static_cast<char>(value));
}

// A line's bytes without CR LF, and the length the description gives it.
struct Line {
  std::string bytes;
  // Stated on its own instead of taken from bytes.size(), so that a slip in the spelling can show
  // up as a mismatch.
  int length;
};

// Stands first in both bulletins and both variants.
inline const Line kHeader = {Byte(5) + Byte(12) + Byte(2) + Byte(3), 4};

inline std::vector<Line> PlainLines(Variant variant,
                                    const std::string& minutes) {
  // Counted in bytes as given, with no padding: the line with the minutes is 58 + m long, so "15"
  // makes it 60.
  const int m = static_cast<int>(minutes.size());
  const Line separator = {Spaces(4) + Times(63, "═") + Spaces(1), 68};
  // A blank line here is 68 spaces, unlike the truly empty lines near the end, whose length is 0.
  const Line blank = {Spaces(68), 68};
  // These ten lines are common to both variants. The rows of art are padded to 68: the upper three
  // as 16 + 39 + 13, the lower three as 4 + 63 + 1.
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
    // The greeting has no spaces after it, so its line is 19 + 35 = 54 long and not 68.
    lines.insert(lines.end(),
                 {blank,
                  {Spaces(19) + "We hope you enjoy your special day!", 54},
                  blank});
  } else {
    // Five lines in place of the greeting's three, so this variant comes to 21 lines and the other
    // to 19.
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
  // The same ending for both variants, with byte 16 alone on its line between two empty ones. The
  // credit line is 7 + 27 + 7 = 41.
  lines.insert(lines.end(),
               {separator,
                {Spaces(7) + "Created By: Natalbox v2.5sf" + Spaces(7), 41},
                separator,
                {"", 0},
                {Byte(16), 1},
                {"", 0}});
  return lines;
}

// The drawing is cut into lines without regard to words or glyph groups. A cut line ends in ESC[s,
// which saves the cursor, and the next begins with ESC[u, which restores it, so the CR LF between
// them does not move the picture. Changing one piece therefore shifts what fits in those after it.
inline std::vector<Line> ColourLines(Variant variant,
                                     const std::string& minutes) {
  if (variant == Variant::GreetingOnly) {
    // Lines of this variant reach at most 79 bytes. Its three rules of 63 "═" are each split over
    // two lines, as 20 + 43, 21 + 42 and 28 + 35, and "We hope" is cut after "We hop".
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
  // Here the lines of fixed length stop at 60, so the cuts fall elsewhere and the rules split as 1
  // + 54 + 8, 49 + 14 and 6 + 54 + 3. The line with the minutes grows with them: "15" makes it 57.
  // Byte 16 has a line of its own inside the last rule; the cursor is saved before it and restored
  // after it, so the rule goes on where it stopped.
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

}  // namespace bulletin_bytes

#endif  // NATALBOX_TESTING_BULLETIN_BYTES_H_
