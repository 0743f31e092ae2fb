#include "door/run_driver.h"

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/gift_list.h"
#include "door/prerequisites.h"
#include "door/time_grant.h"
#include "host/signals.h"
#include "support/runtime_error.h"
#include "support/text_file.h"

namespace {

// A step of taking back what a failed run gave; its own failure is not
// reported, as the run's report is the first failure's.
template <typename Step>
void WithoutReport(Step step) {
  try {
    step();
  } catch (const ProgramEnd&) {
  }
}

// A time grant stands only with the caller recorded: a failure on the way
// takes back the grant and the log entry before the run ends with its
// report, so that the next call serves the caller once, whole. Bulletins
// already written stay; every served call replaces them.
void ServeWithTime(FileSystem& fs, const Date& today, RunState& run,
                   const BulletinSettings& bulletin) {
  // A hang-up or any other ending signal between the grant and the record
  // would leave the caller to be served again: it ends the run once the
  // gift is whole or taken back.
  const EndingSignalHold hold;
  TimeGrant grant;
  LoggedEntry entry;
  bool recording = false;
  try {
    const SfDoorsLines sf_doors_lines =
        GrantTime(fs, run.sf_doors, run.config, grant);
    WriteBulletins(fs, BulletinVariant::WithGift, bulletin);
    AppendCallersLog(fs, run.config, sf_doors_lines[kSfDoorsNameLine], entry);
    recording = true;
    RecordRecipient(fs, today, run.gift_list, run.door_lines[kDoorSysNameLine]);
  } catch (const ProgramEnd&) {
    // A list that failed only after it took the old one's place records the
    // caller: the gift is then given whole.
    bool recorded = false;
    if (recording) {
      WithoutReport([&] { recorded = ListHolds(fs, run.gift_list); });
    }
    if (!recorded) {
      WithoutReport([&] { TakeBackCallersLog(fs, entry); });
      WithoutReport([&] { TakeBackTime(fs, run.sf_doors, grant); });
    }
    throw;
  }
}

// The list is updated last, so a failure before it leaves the caller to be
// served again on the next call.
void ServeCaller(FileSystem& fs, const Date& today, RunState& run) {
  const BulletinVariant variant = ServedVariant(run.door_lines, run.config);
  // Paths that cannot serve are found before the time is granted.
  EndOnError(CheckServingPaths(fs, run.config, variant));
  const BulletinSettings bulletin = {run.config[kDisplayPath],
                                     run.config[kExtraMinutes]};
  if (variant == BulletinVariant::WithGift)
    return ServeWithTime(fs, today, run, bulletin);
  // The log records gifts of time: no entry for a greeting alone.
  WriteBulletins(fs, variant, bulletin);
  RecordRecipient(fs, today, run.gift_list, run.door_lines[kDoorSysNameLine]);
}

}  // namespace

BulletinVariant ServedVariant(const DoorLines& door_lines,
                              const Config& config) {
  return EligibleForTime(door_lines, config) ? BulletinVariant::WithGift
                                             : BulletinVariant::GreetingOnly;
}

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
