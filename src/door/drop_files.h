#ifndef NATALBOX_DOOR_DROP_FILES_H_
#define NATALBOX_DOOR_DROP_FILES_H_

#include <string_view>

#include "base/str255.h"

// The BBS's drop files, joined to the drop-file directory as they stand,
// by the names the BBS writes: a directory that may be searched but not
// listed finds them as asked.
constexpr std::string_view kDoorSysFile = "\\DOOR.SYS";
constexpr std::string_view kSfDoorsFile = "\\SFDOORS.DAT";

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
