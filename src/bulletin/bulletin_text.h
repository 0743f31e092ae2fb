#ifndef NATALBOX_BULLETIN_BULLETIN_TEXT_H_
#define NATALBOX_BULLETIN_BULLETIN_TEXT_H_

#include <span>
#include <string_view>

// A piece of a bulletin line: `text` written `times` times, or, where
// `extra_minutes` is set, the ExtraMinutes setting exactly as stored.
struct LinePiece {
  std::string_view text;
  int times = 0;
  bool extra_minutes = false;
};

constexpr LinePiece Text(std::string_view text) { return {text, 1}; }
constexpr LinePiece Times(int times, std::string_view glyph) {
  return {glyph, times};
}
constexpr LinePiece Spaces(int count) { return Times(count, " "); }
constexpr LinePiece kExtraMinutesText{{}, 0, true};

// One line of a bulletin file, CR LF not included; unused pieces are empty.
struct BulletinLine {
  LinePiece pieces[5];
};

// The lines of a bulletin file after its header, in runs: the two plain
// bulletins share the block letters and the closing lines.
struct BulletinBody {
  std::span<const BulletinLine> runs[3];
};

struct BulletinTexts {
  BulletinBody plain;   // "sfbday.BBS"
  BulletinBody colour;  // "sfbday.clr"
};

// Line 1 of every bulletin file: control bytes for the BBS that shows it.
extern const std::string_view kBulletinHeader;

extern const BulletinTexts kGreetingOnlyTexts;
extern const BulletinTexts kWithGiftTexts;

#endif  // NATALBOX_BULLETIN_BULLETIN_TEXT_H_
