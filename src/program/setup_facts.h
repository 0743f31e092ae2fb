#ifndef NATALBOX_PROGRAM_SETUP_FACTS_H_
#define NATALBOX_PROGRAM_SETUP_FACTS_H_

#include <cstdint>
#include <iterator>

#include "base/dos_error.h"
#include "bulletin/bulletin_sites.h"
#include "door/prerequisites.h"
#include "door/run_steps.h"
#include "support/runtime_error.h"

namespace setup_check {

// What the findings tell of a run now, for its forecast: the end a run
// would meet at each of its steps, status 0 where none is seen.
class RunFacts {
 public:
  // The finding of one of the door's own prerequisites, as walked.
  void Walked(Prerequisite check, const Finding& finding) {
    int i = 0;
    while (i < walked_ && start_[i].check != check) ++i;
    if (i == walked_) ++walked_;
    start_[i] = {check, finding};
  }
  // Met, as far as the check can tell, until walked.
  Finding Of(Prerequisite check) const {
    for (int i = 0; i < walked_; ++i) {
      if (start_[i].check == check) return start_[i].finding;
    }
    return {};
  }
  ProgramEnd& At(RunStep step) { return ends_[static_cast<int>(step)]; }
  const ProgramEnd& At(RunStep step) const {
    return ends_[static_cast<int>(step)];
  }
  // A bulletin's own end, by its site.
  ProgramEnd& Bulletin(uint16_t where) {
    return where == site::kBulletinPlain ? plain_ : colour_;
  }
  const ProgramEnd& Bulletin(uint16_t where) const {
    return where == site::kBulletinPlain ? plain_ : colour_;
  }

  bool log_found = false;  // CALLERS.LOG is there to take an entry

 private:
  struct Walk {
    Prerequisite check;
    Finding finding;
  };
  Walk start_[std::size(kPrerequisites)] = {};
  int walked_ = 0;
  ProgramEnd ends_[static_cast<int>(RunStep::kRecord) + 1] = {};
  ProgramEnd plain_ = {0};
  ProgramEnd colour_ = {0};
};

// A failure foreseen at a step: the first one stands.
inline void Foresee(ProgramEnd& end, int code, uint16_t where,
                    uint16_t operation) {
  if (end.status == 0) end = {code, true, where, operation};
}
inline void Foresee(RunFacts& facts, RunStep step, int code, uint16_t where,
                    uint16_t operation) {
  Foresee(facts.At(step), code, where, operation);
}
inline void ForeseeDenied(RunFacts& facts, RunStep step, uint16_t where,
                          uint16_t operation = op::kOpen) {
  Foresee(facts, step, dos::kAccessDenied, where, operation);
}
// A bulletin's write, foreseen to fail at its site.
inline void ForeseeBulletin(RunFacts& facts, uint16_t where, int code) {
  Foresee(facts.Bulletin(where), code, where, op::kOpen);
}

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_FACTS_H_
