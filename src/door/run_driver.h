#ifndef NATALBOX_DOOR_RUN_DRIVER_H_
#define NATALBOX_DOOR_RUN_DRIVER_H_

#include "bulletin/bulletins.h"
#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "support/console.h"

// The bulletins a served caller gets: with the gift when the level reaches
// the minimum, and only then the time and the log entry.
BulletinVariant ServedVariant(const DoorLines& door_lines,
                              const Config& config);

// The door run once the drop files and the configuration file are known to
// be there: the settings and the list loaded, the birthday decided and a
// caller whose birthday it is served. `run` holds the drop files' paths.
void RunCheckedDoor(Console& console, FileSystem& fs, const Date& today,
                    RunState& run);

#endif  // NATALBOX_DOOR_RUN_DRIVER_H_
