#ifndef NATALBOX_DOOR_TIME_GRANT_H_
#define NATALBOX_DOOR_TIME_GRANT_H_

#include "door/run_state.h"

bool EligibleForTime(const DoorLines& door_lines, const Config& config);
// Rewrites SFDOORS.DAT with the extra seconds in line 16.
void GrantTime(const Str255& drop_dir, const Config& config,
               SfDoorsLines& sf_doors_lines);

#endif  // NATALBOX_DOOR_TIME_GRANT_H_
