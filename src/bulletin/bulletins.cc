#include "bulletin/bulletins.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/str255.h"
#include "bulletin/bulletin_sites.h"
#include "bulletin/bulletin_text.h"
#include "support/dos_path.h"
#include "support/text_file.h"

namespace {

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

// One of the two files, as the variant writes it.
struct BulletinFile {
  Str255 path;
  uint16_t site;
  const BulletinBody* body;
};

// The two files in the order the variant writes them, joined in that order
// too, so that a name too long to join is reported at the first file.
std::array<BulletinFile, 2> BulletinFiles(BulletinVariant variant,
                                          const BulletinSettings& settings) {
  const bool greeting = variant == BulletinVariant::GreetingOnly;
  const BulletinTexts& texts = greeting ? kGreetingOnlyTexts : kWithGiftTexts;
  std::array<BulletinFile, 2> files;
  int i = 0;
  for (const BulletinName& file : BulletinOrder(variant)) {
    files[i++] = {
        JoinPath(settings.display_path, file.name, file.site), file.site,
        file.name == kPlainBulletinName ? &texts.plain : &texts.colour};
  }
  return files;
}

}  // namespace

std::array<BulletinName, 2> BulletinOrder(BulletinVariant variant) {
  const BulletinName plain = {kPlainBulletinName, site::kBulletinPlain};
  const BulletinName colour = {kColourBulletinName, site::kBulletinColour};
  if (variant == BulletinVariant::GreetingOnly) return {plain, colour};
  return {colour, plain};
}

void WriteBulletins(FileSystem& fs, BulletinVariant variant,
                    const BulletinSettings& settings) {
  for (const BulletinFile& file : BulletinFiles(variant, settings)) {
    WriteBulletin(fs, file.path, file.site, *file.body, settings.extra_minutes);
  }
}

void CheckDisplayDirectory(FileSystem& fs, BulletinVariant variant,
                           const BulletinSettings& settings) {
  const uint16_t first = BulletinFiles(variant, settings)[0].site;
  // An empty path names no directory of the BBS, only the root the joined
  // names would reach.
  if (settings.display_path.empty() ||
      !FileExists(fs, JoinPath(settings.display_path, kDirectoryItself, first),
                  first))
    AbortWithError(dos::kPathNotFound, first, op::kOpen);
}
