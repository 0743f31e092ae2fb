#ifndef NATALBOX_DOOR_CALLERS_LOG_H_
#define NATALBOX_DOOR_CALLERS_LOG_H_

#include <string_view>

#include "base/str255.h"
#include "config/config_file.h"
#include "host/file_system.h"

// Joined to the work path as it stands.
constexpr std::string_view kCallersLogName = "\\callers.log";

// Whether the settings ask for an entry: the whole line "Y" or "y".
bool LoggingOn(const Config& config);
// Appends the gift entry to an existing CALLERS.LOG when logging is on.
void AppendCallersLog(FileSystem& fs, const Config& config, const Str255& name);

#endif  // NATALBOX_DOOR_CALLERS_LOG_H_
