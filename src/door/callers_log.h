#ifndef NATALBOX_DOOR_CALLERS_LOG_H_
#define NATALBOX_DOOR_CALLERS_LOG_H_

#include <string_view>

#include "base/str255.h"
#include "config/config_file.h"
#include "door/door_sites.h"
#include "host/file_system.h"
#include "support/text_file.h"

// Joined to the work path as it stands.
constexpr std::string_view kCallersLogName = "\\callers.log";

// Whether the settings ask for an entry: the whole line "Y" or "y".
bool LoggingOn(const Config& config);
// Joins the log's path when logging is on, so that a work path that cannot
// be joined ends the run at the log's site before anything is changed.
void CheckCallersLogPath(const Config& config);
// Where a run's entry went in CALLERS.LOG, for taking it back.
struct LoggedEntry {
  bool written = false;
  Str255 path;
  PendingAppend append;
};

// Appends the gift entry to an existing CALLERS.LOG when logging is on;
// `entry` tells where it went, also when the append fails.
void AppendCallersLog(FileSystem& fs, const Config& config, const Str255& name,
                      LoggedEntry& entry);
// Takes the entry out again and puts back the end it replaced, while
// nothing lies after it: what another writer added since stays.
void TakeBackCallersLog(FileSystem& fs, const LoggedEntry& entry);

#endif  // NATALBOX_DOOR_CALLERS_LOG_H_
