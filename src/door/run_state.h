#ifndef NATALBOX_DOOR_RUN_STATE_H_
#define NATALBOX_DOOR_RUN_STATE_H_

#include "config/config_file.h"
#include "door/drop_files.h"
#include "support/str255.h"

using GiftList = LineFile<7>;

// Everything a door run knows, filled once by the driver.
struct RunState {
  Str255 drop_dir;
  Config config;
  GiftList gift_list;
  DoorLines door_lines;
  SfDoorsLines sf_doors_lines;
};

#endif  // NATALBOX_DOOR_RUN_STATE_H_
