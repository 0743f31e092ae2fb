#include "door/run_driver.h"

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/gift_list.h"
#include "door/time_grant.h"
#include "support/text_file.h"

namespace {

// The list is updated last, so a failure before it leaves the caller to be
// served again on the next call.
void ServeCaller(FileSystem& fs, const Date& today, RunState& run) {
  const BulletinVariant variant = EligibleForTime(run.door_lines, run.config)
                                      ? BulletinVariant::WithGift
                                      : BulletinVariant::GreetingOnly;
  // Paths that cannot serve are found before the time is granted.
  const BulletinSettings bulletin = {run.config[kDisplayPath],
                                     run.config[kExtraMinutes]};
  CheckDisplayDirectory(fs, variant, bulletin);
  if (variant == BulletinVariant::WithGift) {
    CheckCallersLogPath(run.config);
    const SfDoorsLines sf_doors_lines = GrantTime(fs, run.sf_doors, run.config);
    WriteBulletins(fs, variant, bulletin);
    AppendCallersLog(fs, run.config, sf_doors_lines[kSfDoorsNameLine]);
  } else {
    // The log records gifts of time: no entry for a greeting alone.
    WriteBulletins(fs, variant, bulletin);
  }
  RecordRecipient(fs, today, run.gift_list, run.door_lines[kDoorSysNameLine]);
}

}  // namespace

void RunCheckedDoor(Console& console, FileSystem& fs, const Date& today,
                    RunState& run) {
  LoadConfig(fs, run.config);
  // Held to the end of the run, when the handle goes.
  const FileHandle list_lock = LockGiftList(fs);
  LoadGiftList(fs, today, run.gift_list);
  if (CheckBirthday(console, fs, today, run.door_sys, run.gift_list,
                    run.door_lines) == BirthdayVerdict::GiftDue) {
    ServeCaller(fs, today, run);
  }
}
