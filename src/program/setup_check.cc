#include "program/setup_check.h"

#include "config/config_file.h"
#include "door/run_state.h"
#include "program/setup_areas.h"
#include "program/setup_caller.h"
#include "program/setup_report.h"
#include "support/date_text.h"
#include "support/number_text.h"
#include "support/runtime_error.h"

namespace setup_check {
namespace {

int Check(FileSystem& fs, const Date& today, const Str255* drop_dir,
          StdOutput& out) {
  Report report{out};
  Line(report,
       "natalbox /T: the setup as a door run finds it; nothing is written, "
       "created, renamed or locked");
  Line(report, "today: ", LongDateString(today));
  Config config;
  const bool config_read = CheckConfigFile(report, fs, config);
  if (config_read) {
    ShowSettings(report, config);
    CheckWorkDirectory(report, fs, config);
    ShowDisplayDirectory(report, fs, config);
  }
  GiftList list;
  const bool list_read = CheckDoorDirectory(report, fs, today, list);
  if (drop_dir != nullptr) {
    CheckCaller(report, fs, today, *drop_dir, config_read ? &config : nullptr,
                list_read ? &list : nullptr);
  } else {
    Line(report,
         "drop files: not checked: natalbox /T DROPDIR checks a caller's "
         "DOOR.SYS and SFDOORS.DAT");
  }
  if (report.problems == 0) {
    Line(report, "result: no problem found");
  } else {
    Line(report, "result: ", IntToText(report.problems),
         report.problems == 1 ? " problem found" : " problems found");
  }
  CheckDos(StdOutFlush(out), site::kStdOut, op::kWrite);
  return report.problems == 0 ? 0 : 1;
}

}  // namespace
}  // namespace setup_check

int CheckSetup(FileSystem& fs, const Date& today, const Str255* drop_dir,
               StdOutput& out) {
  return setup_check::Check(fs, today, drop_dir, out);
}
