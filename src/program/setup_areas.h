#ifndef NATALBOX_PROGRAM_SETUP_AREAS_H_
#define NATALBOX_PROGRAM_SETUP_AREAS_H_

#include <string_view>

#include "config/config_file.h"
#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "program/setup_report.h"

namespace setup_check {

// The configuration as the run reads it; false when a run would stop at
// the configuration screen or fail to read it.
bool CheckConfigFile(Report& report, FileSystem& fs, Config& config);
void ShowSettings(Report& report, const Config& config);
void CheckWorkDirectory(Report& report, FileSystem& fs, const Config& config);
void ShowDisplayDirectory(Report& report, FileSystem& fs, const Config& config);
// The list as a run goes on with it, read by the run's own reader; false
// when a run would not get as far as the birthday.
bool CheckDoorDirectory(Report& report, FileSystem& fs, const Date& today,
                        GiftList& list);
// The new files of replacements a killed run left in a directory the door
// writes: no later run removes them. `dir` is the directory as the door
// names it, `shown` its host path.
void ShowLeftovers(Report& report, FileSystem& fs, std::string_view dir,
                   std::string_view shown);

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_AREAS_H_
