#ifndef NATALBOX_DOOR_CALLERS_LOG_H_
#define NATALBOX_DOOR_CALLERS_LOG_H_

#include "base/str255.h"
#include "config/config_file.h"
#include "host/file_system.h"

// Joins the log's path when logging is on, so that a work path that cannot
// be joined ends the run at the log's site before anything is changed.
void CheckCallersLogPath(const Config& config);
// Appends the gift entry to an existing CALLERS.LOG when logging is on.
void AppendCallersLog(FileSystem& fs, const Config& config, const Str255& name);

#endif  // NATALBOX_DOOR_CALLERS_LOG_H_
