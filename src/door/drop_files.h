#ifndef NATALBOX_DOOR_DROP_FILES_H_
#define NATALBOX_DOOR_DROP_FILES_H_

#include <string_view>

#include "base/str255.h"

// The BBS's drop files, joined to the drop-file directory as they stand.
constexpr std::string_view kDoorSysFile = "\\door.sys";
constexpr std::string_view kSfDoorsFile = "\\sfdoors.dat";

// DOOR.SYS, the first 51 lines as the door reads them.
using DoorLines = LineFile<51>;
constexpr int kDoorSysNameLine = 10;
constexpr int kDoorSysSecurityLine = 15;
constexpr int kDoorSysBirthDateLine = 32;  // MM-DD-YY or MM-DD-YYYY

// SFDOORS.DAT, the first 34 lines, rewritten with the time line replaced.
using SfDoorsLines = LineFile<34>;
constexpr int kSfDoorsNameLine = 2;
constexpr int kSfDoorsTimeLine = 16;  // the caller's extra time in seconds

#endif  // NATALBOX_DOOR_DROP_FILES_H_
