#include "bulletin/bulletins.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "bulletin/bulletin_text.h"
#include "support/helpers.h"
#include "support/str255.h"
#include "support/text_file.h"

namespace {

// Joined to the display path as they are: the backslash is the separator.
constexpr std::string_view kPlainName = "\\sfbday.BBS";
constexpr std::string_view kColourName = "\\sfbday.clr";

void WriteLine(TextWriter& file, const BulletinLine& line,
               const Str255& extra_minutes) {
  for (const LinePiece& piece : line.pieces) {
    if (piece.extra_minutes) WriteText(file, extra_minutes.view());
    for (int i = 0; i < piece.times; ++i) WriteText(file, piece.text);
  }
  EndLine(file);
}

void WriteBulletin(FileSystem& fs, const Str255& path, uint16_t where,
                   const BulletinBody& body, const Str255& extra_minutes) {
  TextWriter file = CreateText(fs, path, where);
  WriteText(file, kBulletinHeader);
  EndLine(file);
  for (std::span<const BulletinLine> run : body.runs) {
    for (const BulletinLine& line : run) WriteLine(file, line, extra_minutes);
  }
  CloseText(file);
}

}  // namespace

void WriteBulletins(FileSystem& fs, BulletinVariant variant,
                    const Config& config) {
  const Str255 plain_path =
      JoinPath(config[kDisplayPath], kPlainName, site::kBulletinPlain);
  const Str255 colour_path =
      JoinPath(config[kDisplayPath], kColourName, site::kBulletinColour);
  const Str255& minutes = config[kExtraMinutes];
  if (variant == BulletinVariant::GreetingOnly) {
    WriteBulletin(fs, plain_path, site::kBulletinPlain,
                  kGreetingOnlyTexts.plain, minutes);
    WriteBulletin(fs, colour_path, site::kBulletinColour,
                  kGreetingOnlyTexts.colour, minutes);
  } else {
    WriteBulletin(fs, colour_path, site::kBulletinColour, kWithGiftTexts.colour,
                  minutes);
    WriteBulletin(fs, plain_path, site::kBulletinPlain, kWithGiftTexts.plain,
                  minutes);
  }
}
