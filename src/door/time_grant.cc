#include "door/time_grant.h"

#include <cstdint>

#include "support/helpers.h"
#include "support/text_file.h"

namespace {

constexpr int kSecurityLine = 15;  // of DOOR.SYS
constexpr int kTimeLine = 16;      // of SFDOORS.DAT
constexpr int kSecondsPerMinute = 60;

// Minutes beyond +-546 do not fit the seconds; they stop at the nearest end
// rather than wrap to a wrong sign.
int16_t ExtraSeconds(const Config& config) {
  int seconds = TextToInt(config[kExtraMinutes]) * kSecondsPerMinute;
  if (seconds > INT16_MAX) return INT16_MAX;
  if (seconds < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(seconds);
}

}  // namespace

bool EligibleForTime(const DoorLines& door_lines, const Config& config) {
  return TextToInt(door_lines[kSecurityLine]) >=
         TextToInt(config[kMinSecurity]);
}

void GrantTime(const Str255& drop_dir, const Config& config,
               SfDoorsLines& sf_doors_lines) {
  const Str255 path = JoinPath(drop_dir, kSfDoorsFile, site::kSfDoorsRead);
  ReadLines(path, sf_doors_lines, site::kSfDoorsRead);
  sf_doors_lines[kTimeLine] = IntToText(ExtraSeconds(config));

  // The file is the BBS's: the rewrite streams the old one through again so
  // that lines past the 34th and bytes past the 255th of a line stay. Line
  // 16 alone is replaced whole; a short file gains empty lines up to 34.
  LineReader old_file;
  OpenLineReader(old_file, path, site::kSfDoorsCopy);
  TextWriter out = CreateText(path, site::kSfDoorsWrite);
  Str255 already_read;
  for (int i = 1; i <= SfDoorsLines::kCount; ++i) {
    WriteText(out, sf_doors_lines[i].view());
    ReadLine(old_file, already_read, i == kTimeLine ? nullptr : &out);
    EndLine(out);
  }
  CopyRest(old_file, out);
  CloseLineReader(old_file);
  CloseText(out);
}
