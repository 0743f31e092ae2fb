#ifndef NATALBOX_DOOR_RUN_STATE_H_
#define NATALBOX_DOOR_RUN_STATE_H_

#include <string_view>

#include "config/config_file.h"
#include "support/str255.h"

using GiftList = LineFile<7>;
using DoorLines = LineFile<51>;
using SfDoorsLines = LineFile<34>;

// The drop files, joined to the drop-file directory as they stand.
constexpr std::string_view kDoorSysFile = "\\door.sys";
constexpr std::string_view kSfDoorsFile = "\\sfdoors.dat";
// The caller's name, as each drop file gives it.
constexpr int kDoorSysNameLine = 10;
constexpr int kSfDoorsNameLine = 2;

// Everything a door run knows, filled once and alive until the exit.
struct RunState {
  Str255 drop_dir;
  Config config;
  GiftList gift_list;
  DoorLines door_lines;
  SfDoorsLines sf_doors_lines;
};

#endif  // NATALBOX_DOOR_RUN_STATE_H_
