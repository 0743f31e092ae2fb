#ifndef NATALBOX_PROGRAM_SETUP_FORECAST_H_
#define NATALBOX_PROGRAM_SETUP_FORECAST_H_

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/prerequisites.h"
#include "host/clock.h"
#include "program/setup_facts.h"
#include "program/setup_report.h"
#include "support/runtime_error.h"

namespace setup_check {

// The first end a run would meet, walking its steps in order; served when
// none.
struct Forecast {
  enum class Kind { kScreen, kError, kNotBirthday, kAlreadyServed, kServed };
  Kind kind;
  StopScreen screen = StopScreen::kNone;
  ProgramEnd end = {0};
  bool after_grant = false;  // the run had granted time when it ended
};

// Whether the run ends before its verdict, as the findings foresee.
bool EndsBeforeVerdict(const RunFacts& facts);

// The run's own steps, walked in its order.
Forecast Foretell(const RunFacts& facts, BirthdayVerdict verdict,
                  BulletinVariant variant, const Finding& serving);

// What a door run would do now, as the door would do it; a line that
// starts "problem: " when no finding above told of its end.
void ShowRunNow(Report& report, const Date& today, const Forecast& forecast,
                const Config* config, bool gift);

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_FORECAST_H_
