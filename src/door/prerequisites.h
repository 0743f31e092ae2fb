#ifndef NATALBOX_DOOR_PREREQUISITES_H_
#define NATALBOX_DOOR_PREREQUISITES_H_

#include "base/str255.h"
#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/run_state.h"
#include "host/file_system.h"
#include "support/runtime_error.h"

// What a run needs before it changes anything, one list that the run and
// the setup check both walk. Each check says what it found; the run turns a
// finding into its error screen or its run-time error, the setup check
// into its line and its forecast of the run.

// The error screens of a missing prerequisite.
enum class StopScreen { kNone, kNoDoorSys, kNoSfDoors, kNoConfig };

struct Finding {
  StopScreen screen = StopScreen::kNone;
  // The run-time error the run ends with; status 0 when none.
  ProgramEnd end = {0};
  bool met() const { return screen == StopScreen::kNone && end.status == 0; }
};

// One check before the run loads anything: `drop_dir` is argument 1; the
// check puts the drop file's path it joined into `run`.
using Prerequisite = Finding (*)(FileSystem& fs, const Str255& drop_dir,
                                 RunState& run);
Finding FindDoorSys(FileSystem& fs, const Str255& drop_dir, RunState& run);
Finding FindSfDoors(FileSystem& fs, const Str255& drop_dir, RunState& run);
Finding FindConfigFile(FileSystem& fs, const Str255& drop_dir, RunState& run);
// In the run's order: the first that is not met ends the run.
constexpr Prerequisite kPrerequisites[] = {FindDoorSys, FindSfDoors,
                                           FindConfigFile};

// Before a caller is served with `variant`: the display directory, then,
// for a caller who gets time while logging is on, the log's path. The first
// failure, as the step it guards would report it.
Finding CheckServingPaths(FileSystem& fs, const Config& config,
                          BulletinVariant variant);

// Ends the run with the finding's run-time error, if it has one.
void EndOnError(const Finding& finding);

#endif  // NATALBOX_DOOR_PREREQUISITES_H_
