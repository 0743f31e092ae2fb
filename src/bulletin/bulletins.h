#ifndef NATALBOX_BULLETIN_BULLETINS_H_
#define NATALBOX_BULLETIN_BULLETINS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "base/str255.h"
#include "host/file_system.h"

// Joined to the display path as they are: the backslash is the separator.
constexpr std::string_view kPlainBulletinName = "\\sfbday.BBS";
constexpr std::string_view kColourBulletinName = "\\sfbday.clr";

enum class BulletinVariant { GreetingOnly, WithGift };

// The two settings the bulletins use, as the configuration file holds them.
struct BulletinSettings {
  Str255 display_path;
  Str255 extra_minutes;
};

// One of the two files, as the run names it and reports its failures.
struct BulletinName {
  std::string_view name;
  uint16_t site;
};
// The two files in the order the variant writes them: a greeting's plain
// one first, the gift's colour one.
std::array<BulletinName, 2> BulletinOrder(BulletinVariant variant);

// Writes "sfbday.BBS" and "sfbday.clr" under the display path, each
// complete and closed before the next is opened.
void WriteBulletins(FileSystem& fs, BulletinVariant variant,
                    const BulletinSettings& settings);
// Ends the run with the report the variant's first write would give when
// the display path is empty, cannot be joined, or is no directory, before
// anything is changed for the caller.
void CheckDisplayDirectory(FileSystem& fs, BulletinVariant variant,
                           const BulletinSettings& settings);

#endif  // NATALBOX_BULLETIN_BULLETINS_H_
