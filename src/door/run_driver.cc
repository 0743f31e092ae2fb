#include "door/run_driver.h"

#include <optional>

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/gift_list.h"
#include "door/prerequisites.h"
#include "door/run_steps.h"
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

// What serving a caller gives its later steps; made only for a caller
// served, as clearing its lines would cost every other run.
struct Serving {
  BulletinVariant variant;
  // A hang-up or any other ending signal between the grant and the record
  // would leave the caller to be served again: it ends the run once the gift
  // is whole or taken back.
  std::optional<EndingSignalHold> hold = {};
  TimeGrant grant = {};
  // The caller as SFDOORS.DAT names it, for the log: its one line, not
  // the 34 a copy would cost.
  Str255 sf_doors_name = {};
  LoggedEntry entry = {};
  bool recording = false;
};

// A run as it goes: what its steps give the later ones.
struct Run {
  Console& console;
  FileSystem& fs;
  const Date& today;
  RunState& state;
  // Held to the end of the run, when the handle goes.
  std::optional<FileHandle> list_lock = {};
  BirthdayVerdict verdict = BirthdayVerdict::NotBirthday;
  Serving* serving = nullptr;  // while a caller is served
};

void Perform(RunStep step, Run& run) {
  FileSystem& fs = run.fs;
  RunState& state = run.state;
  switch (step) {
    case RunStep::kConfigRead:
      return LoadConfig(fs, state.config);
    case RunStep::kListLock:
      run.list_lock.emplace(LockGiftList(fs));
      return;
    case RunStep::kListLoad:
      return LoadGiftList(fs, run.today, state.gift_list);
    case RunStep::kDoorSysRead:
      run.verdict = CheckBirthday(run.console, fs, run.today, state.door_sys,
                                  state.gift_list, state.door_lines);
      return;
    case RunStep::kServingPaths:
      // Paths that cannot serve are found before the time is granted.
      return EndOnError(
          CheckServingPaths(fs, state.config, run.serving->variant));
    case RunStep::kGrantTime:
      run.serving->hold.emplace();
      run.serving->sf_doors_name =
          GrantTime(fs, state.sf_doors, state.config,
                    run.serving->grant)[kSfDoorsNameLine];
      return;
    case RunStep::kBulletins:
      return WriteBulletins(
          fs, run.serving->variant,
          {state.config[kDisplayPath], state.config[kExtraMinutes]});
    case RunStep::kLogEntry:
      // The log records gifts of time: no entry for a greeting alone.
      return AppendCallersLog(fs, state.config, run.serving->sf_doors_name,
                              run.serving->entry);
    case RunStep::kRecord:
      // The list is updated last, so a failure before it leaves the caller
      // to be served again on the next call.
      run.serving->recording = true;
      return RecordRecipient(fs, run.today, state.gift_list,
                             state.door_lines[kDoorSysNameLine]);
  }
}

// A time grant stands only with the caller recorded: a failure after it
// takes back the grant and the log entry before the run ends with its
// report, so that the next call serves the caller once, whole. Bulletins
// already written stay; every served call replaces them.
void ServeCaller(Run& run) {
  Serving serving{ServedVariant(run.state.door_lines, run.state.config)};
  run.serving = &serving;
  try {
    for (RunStep step : ServingSteps(serving.variant)) Perform(step, run);
  } catch (const ProgramEnd&) {
    if (!serving.hold) throw;
    FileSystem& fs = run.fs;
    // A list that failed only after it took the old one's place records the
    // caller: the gift is then given whole.
    bool recorded = false;
    if (serving.recording) {
      WithoutReport([&] { recorded = ListHolds(fs, run.state.gift_list); });
    }
    if (!recorded) {
      WithoutReport([&] { TakeBackCallersLog(fs, serving.entry); });
      WithoutReport(
          [&] { TakeBackTime(fs, run.state.sf_doors, serving.grant); });
    }
    throw;
  }
}

}  // namespace

BulletinVariant ServedVariant(const DoorLines& door_lines,
                              const Config& config) {
  return EligibleForTime(door_lines, config) ? BulletinVariant::WithGift
                                             : BulletinVariant::GreetingOnly;
}

void RunCheckedDoor(Console& console, FileSystem& fs, const Date& today,
                    RunState& state) {
  Run run{console, fs, today, state};
  for (RunStep step : kJudgingSteps) Perform(step, run);
  if (run.verdict == BirthdayVerdict::GiftDue) ServeCaller(run);
}
