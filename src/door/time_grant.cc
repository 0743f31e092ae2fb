#include "door/time_grant.h"

#include <cstdint>

#include "support/number_text.h"
#include "support/text_file.h"

namespace {

constexpr int kSecondsPerMinute = 60;

// Minutes beyond +-546 do not fit the seconds; they stop at the nearest end
// rather than wrap to a wrong sign.
int16_t ExtraSeconds(const Config& config) {
  int seconds = TextToSaturatedInt(config[kExtraMinutes]) * kSecondsPerMinute;
  if (seconds > INT16_MAX) return INT16_MAX;
  if (seconds < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(seconds);
}

}  // namespace

bool EligibleForTime(const DoorLines& door_lines, const Config& config) {
  return TextToSaturatedInt(door_lines[kDoorSysSecurityLine]) >=
         TextToSaturatedInt(config[kMinSecurity]);
}

SfDoorsLines GrantTime(FileSystem& fs, const Str255& path,
                       const Config& config) {
  // The file is the BBS's: one pass streams the old one into the new, so
  // that lines past the 34th and bytes past the 255th of a line stay. Line
  // 16 alone is replaced whole; a short file gains empty lines up to 34.
  SfDoorsLines lines;
  LineReader old_file = OpenLineReader(fs, path, site::kSfDoorsRead);
  TextWriter out = CreateText(fs, path, site::kSfDoorsWrite);
  for (int i = 1; i <= SfDoorsLines::kCount; ++i) {
    ReadLine(old_file, lines[i]);
    const bool time_line = i == kSfDoorsTimeLine;
    if (time_line) lines[i] = IntToText(ExtraSeconds(config));
    WriteText(out, lines[i].view());
    FinishLine(old_file, time_line ? nullptr : &out);
    EndLine(out);
  }
  CopyRest(old_file, out);
  CloseLineReader(old_file);
  CloseText(out);
  return lines;
}
