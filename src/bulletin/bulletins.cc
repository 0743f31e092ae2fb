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
  struct Name {
    std::string_view name;
    uint16_t site;
    const BulletinBody* body;
  };
  const bool greeting = variant == BulletinVariant::GreetingOnly;
  const BulletinTexts& texts = greeting ? kGreetingOnlyTexts : kWithGiftTexts;
  const Name plain = {kPlainBulletinName, site::kBulletinPlain, &texts.plain};
  const Name colour = {kColourBulletinName, site::kBulletinColour,
                       &texts.colour};
  std::array<BulletinFile, 2> files;
  const Name* order[2] = {greeting ? &plain : &colour,
                          greeting ? &colour : &plain};
  for (int i = 0; i < 2; ++i) {
    files[i] = {JoinPath(settings.display_path, order[i]->name, order[i]->site),
                order[i]->site, order[i]->body};
  }
  return files;
}

}  // namespace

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
