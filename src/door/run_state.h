#ifndef NATALBOX_DOOR_RUN_STATE_H_
#define NATALBOX_DOOR_RUN_STATE_H_

#include "base/str255.h"
#include "config/config_file.h"
#include "door/drop_files.h"

using GiftList = LineFile<7>;

// What a door run knows before it serves anyone: the drop files' paths from
// the checks before the run, the rest as the run loads it. SFDOORS.DAT's
// lines live only while the caller is served.
struct RunState {
  // The drop files, joined once to the drop-file directory.
  Str255 door_sys;
  Str255 sf_doors;
  Config config;
  GiftList gift_list;
  DoorLines door_lines;
};

#endif  // NATALBOX_DOOR_RUN_STATE_H_
