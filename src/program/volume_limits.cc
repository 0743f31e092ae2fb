/*
 * Finds the text on a file system type's limits by a linear search of a constant table; the texts
 * are literals, so the caller frees nothing.
 */
#include "program/volume_limits.h"

#include <iterator>

namespace {

constexpr const char* kShare =
    ", a network share: the door's lock holds off the nodes of this "
    "machine alone; nodes on another machine that share the directory may "
    "lose a caller from the list or serve one twice";
constexpr const char* kFat =
    ", a FAT file system: it keeps no modes or owners, so the list keeps "
    "none either, and names differing in letter case alone are one name";

constexpr struct {
  const char* type;
  const char* limit;
} kLimits[] = {{"nfs", kShare},       {"nfs4", kShare},       {"cifs", kShare},
               {"smb3", kShare},      {"fuse.sshfs", kShare}, {"9p", kShare},
               {"vfat", kFat},        {"msdos", kFat},        {"exfat", kFat},
               {"fuse.fusefat", kFat}};

}  // namespace

const char* VolumeLimit(std::string_view type) {
  for (const auto& known : kLimits) {
    // Compares the characters, not the pointers, and the whole text: "nfs" does not cover "nfs4",
    // which has a row of its own.
    if (type == known.type) return known.limit;
  }
  return nullptr;
}
