#ifndef NATALBOX_DOOR_TIME_GRANT_H_
#define NATALBOX_DOOR_TIME_GRANT_H_

#include <cstdint>

#include "door/run_state.h"
#include "host/file_system.h"

bool EligibleForTime(const DoorLines& door_lines, const Config& config);
// The extra minutes as the seconds written into line 16.
int16_t ExtraSeconds(const Config& config);
// Rewrites SFDOORS.DAT with the extra seconds in line 16; gives its first
// 34 lines as written.
SfDoorsLines GrantTime(FileSystem& fs, const Str255& path,
                       const Config& config);

#endif  // NATALBOX_DOOR_TIME_GRANT_H_
