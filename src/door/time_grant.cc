#include "door/time_grant.h"

#include "support/number_text.h"
#include "support/text_file.h"

namespace {

constexpr int kSecondsPerMinute = 60;

// The file is the BBS's: one pass streams the old one into the new, so that
// lines past the 34th and bytes past the 255th of a line stay. Line 16 alone
// is replaced whole by `time_line`; a short file gains empty lines up to 34.
// `grant`, when given, learns line 16 as read before the new file is
// closed.
SfDoorsLines ReplaceTimeLine(FileSystem& fs, const Str255& path,
                             const Str255& time_line, TimeGrant* grant) {
  SfDoorsLines lines;
  LineReader old_file = OpenLineReader(fs, path, site::kSfDoorsRead);
  TextWriter out = CreateText(fs, path, site::kSfDoorsWrite);
  for (int n = 1; n <= SfDoorsLines::kCount; ++n) {
    ReadLine(old_file, lines[n]);
    const bool is_time_line = n == kSfDoorsTimeLine;
    if (is_time_line) {
      if (grant != nullptr) {
        grant->old_line = lines[n];
        grant->started = true;
      }
      lines[n] = time_line;
    }
    WriteText(out, lines[n].view());
    FinishLine(old_file, is_time_line ? nullptr : &out);
    EndLine(out);
  }
  CopyRest(old_file, out);
  CloseLineReader(old_file);
  CloseText(out);
  return lines;
}

}  // namespace

// Minutes beyond +-546 do not fit the seconds; they stop at the nearest end
// rather than wrap to a wrong sign.
int16_t ExtraSeconds(const Config& config) {
  int seconds = TextToSaturatedInt(config[kExtraMinutes]) * kSecondsPerMinute;
  if (seconds > INT16_MAX) return INT16_MAX;
  if (seconds < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(seconds);
}

bool EligibleForTime(const DoorLines& door_lines, const Config& config) {
  return TextToSaturatedInt(door_lines[kDoorSysSecurityLine]) >=
         TextToSaturatedInt(config[kMinSecurity]);
}

SfDoorsLines GrantTime(FileSystem& fs, const Str255& path, const Config& config,
                       TimeGrant& grant) {
  grant.granted = IntToText(ExtraSeconds(config));
  return ReplaceTimeLine(fs, path, grant.granted, &grant);
}

void TakeBackTime(FileSystem& fs, const Str255& path, const TimeGrant& grant) {
  if (!grant.started || grant.old_line == grant.granted) return;
  // A grant that failed before its new file took the old one's place left
  // the file as it was.
  LineFile<kSfDoorsTimeLine> now;
  ReadLines(fs, path, now, site::kSfDoorsRead);
  if (now[kSfDoorsTimeLine] != grant.granted) return;
  ReplaceTimeLine(fs, path, grant.old_line, nullptr);
}
