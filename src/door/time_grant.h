#ifndef NATALBOX_DOOR_TIME_GRANT_H_
#define NATALBOX_DOOR_TIME_GRANT_H_

#include <cstdint>

#include "door/door_sites.h"
#include "door/run_state.h"
#include "host/file_system.h"

bool EligibleForTime(const DoorLines& door_lines, const Config& config);
// The extra minutes as seconds, held at the nearest end of 16 bits.
int16_t ExtraSeconds(const Config& config);

// What a grant changed in SFDOORS.DAT, for taking it back.
struct TimeGrant {
  bool started = false;  // line 16 was read: the file may hold the grant
  Str255 old_line;       // line 16 before the grant, its first 255 bytes
  Str255 granted;        // line 16 as the grant wrote it
};

// Rewrites SFDOORS.DAT with the extra seconds in line 16; gives its first
// 34 lines as written. `grant` tells what changed, also when the rewrite
// fails after its new file took the old one's place.
SfDoorsLines GrantTime(FileSystem& fs, const Str255& path, const Config& config,
                       TimeGrant& grant);
// Gives SFDOORS.DAT its old line 16 again, rewritten the way the grant
// wrote it, when line 16 holds the grant; otherwise changes nothing.
void TakeBackTime(FileSystem& fs, const Str255& path, const TimeGrant& grant);

#endif  // NATALBOX_DOOR_TIME_GRANT_H_
