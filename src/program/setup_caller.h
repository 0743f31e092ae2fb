#ifndef NATALBOX_PROGRAM_SETUP_CALLER_H_
#define NATALBOX_PROGRAM_SETUP_CALLER_H_

#include "base/str255.h"
#include "config/config_file.h"
#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "program/setup_report.h"

namespace setup_check {

// The caller of the drop files, judged as a run judges; `config` and `list`
// are null when the run would not get that far.
void CheckCaller(Report& report, FileSystem& fs, const Date& today,
                 const Str255& drop_dir, const Config* config,
                 const GiftList* list);

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_CALLER_H_
