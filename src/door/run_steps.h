#ifndef NATALBOX_DOOR_RUN_STEPS_H_
#define NATALBOX_DOOR_RUN_STEPS_H_

#include <span>

#include "bulletin/bulletins.h"

// The steps of a door run after its prerequisites, in the order the run
// performs them: the run walks these lists, and the setup check foretells
// a run by walking the same ones.
enum class RunStep {
  kConfigRead,    // the settings loaded
  kListLock,      // the lock on the door's directory taken
  kListLoad,      // natalbox.dat loaded, or made anew
  kDoorSysRead,   // DOOR.SYS read and the birthday judged
  kServingPaths,  // the paths that serve checked, before anything changes
  kGrantTime,     // SFDOORS.DAT read and rewritten with the time
  kBulletins,     // both bulletins written, in the variant's order
  kLogEntry,      // the entry appended to CALLERS.LOG
  kRecord,        // the caller put first in natalbox.dat
};

// Every run, up to the verdict.
constexpr RunStep kJudgingSteps[] = {RunStep::kConfigRead, RunStep::kListLock,
                                     RunStep::kListLoad, RunStep::kDoorSysRead};

// A caller whose birthday it is: the time and its log entry only with the
// gift, and the record last, so that a failure before it serves the caller
// again on the next call.
constexpr RunStep kGiftSteps[] = {RunStep::kServingPaths, RunStep::kGrantTime,
                                  RunStep::kBulletins, RunStep::kLogEntry,
                                  RunStep::kRecord};
constexpr RunStep kGreetingSteps[] = {RunStep::kServingPaths,
                                      RunStep::kBulletins, RunStep::kRecord};

inline std::span<const RunStep> ServingSteps(BulletinVariant variant) {
  if (variant == BulletinVariant::WithGift) return kGiftSteps;
  return kGreetingSteps;
}

#endif  // NATALBOX_DOOR_RUN_STEPS_H_
