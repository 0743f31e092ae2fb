#ifndef NATALBOX_PROGRAM_VOLUME_LIMITS_H_
#define NATALBOX_PROGRAM_VOLUME_LIMITS_H_

#include <string_view>

// What a file system of the host's `type` (FileSystem::VolumeType) cannot
// keep of the door's promises, as /T tells it after the type; null for one
// that keeps them all, or of a type not known.
const char* VolumeLimit(std::string_view type);

#endif  // NATALBOX_PROGRAM_VOLUME_LIMITS_H_
