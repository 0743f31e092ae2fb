/*
 * Turns the failures gathered in RunFacts into the one end a door run would meet now, then words
 * it as a line of the report. Foretell walks the prerequisites, the judging steps, the verdict and
 * the serving steps in that order and returns at the first that ends the run, so an earlier end
 * hides a later one. EndsBeforeVerdict makes the first two of these walks alone, so a change to
 * them belongs in both functions. ShowRunNow takes the finished Forecast and may add to the
 * report's problem count.
 */
#include "program/setup_forecast.h"

#include <array>

#include "bulletin/bulletin_sites.h"
#include "door/callers_log.h"
#include "door/run_steps.h"
#include "door/time_grant.h"
#include "support/date_text.h"
#include "support/number_text.h"

namespace setup_check {
namespace {

// The end foreseen at a step of serving: a bulletin's in the variant's
// order; the display directory is looked for at the first one's site.
ProgramEnd EndAt(const RunFacts& facts, RunStep step, BulletinVariant variant) {
  const std::array<BulletinName, 2> bulletins = BulletinOrder(variant);
  if (step == RunStep::kBulletins) {
    // The first bulletin in order with a nonzero status wins; when neither has one, the end noted
    // for the step itself still counts.
    for (const BulletinName& bulletin : bulletins) {
      const ProgramEnd& end = facts.Bulletin(bulletin.site);
      if (end.status != 0) return end;
    }
  }
  ProgramEnd end = facts.At(step);
  // Changes a copy, so the facts keep the site they were given; with status 0 the site goes
  // unread.
  if (step == RunStep::kServingPaths) end.site = bulletins[0].site;
  return end;
}

const char* ScreenName(StopScreen screen) {
  switch (screen) {
    case StopScreen::kNoDoorSys:
      return "\"DOOR.SYS Was Not Found\"";
    case StopScreen::kNoSfDoors:
      return "\"SFDOORS.DAT Was Not Found\"";
    case StopScreen::kNoConfig:
      return "\"NATALBOX.CFG was not found!\"";
    case StopScreen::kNone:
      break;
  }
  return "";
}

}  // namespace

bool EndsBeforeVerdict(const RunFacts& facts) {
  for (Prerequisite check : kPrerequisites) {
    if (!facts.Of(check).met()) return true;
  }
  for (RunStep step : kJudgingSteps) {
    if (facts.At(step).status != 0) return true;
  }
  return false;
}

Forecast Foretell(const RunFacts& facts, BirthdayVerdict verdict,
                  BulletinVariant variant, const Finding& serving) {
  using Kind = Forecast::Kind;
  for (Prerequisite check : kPrerequisites) {
    const Finding finding = facts.Of(check);
    // Tested before the screen, so a finding that holds both is told as the error.
    if (finding.end.status != 0) return {Kind::kError, {}, finding.end};
    if (finding.screen != StopScreen::kNone)
      return {Kind::kScreen, finding.screen};
  }
  for (RunStep step : kJudgingSteps) {
    if (facts.At(step).status != 0) return {Kind::kError, {}, facts.At(step)};
  }
  if (verdict == BirthdayVerdict::NotBirthday) return {Kind::kNotBirthday};
  if (verdict == BirthdayVerdict::AlreadyServed) return {Kind::kAlreadyServed};
  // Looked at only once the caller is to be served: on a day that is not the birthday a failure
  // here ends nothing.
  if (serving.end.status != 0) return {Kind::kError, {}, serving.end};
  // The grant stands once SFDOORS.DAT is rewritten: what fails after it
  // takes it back.
  bool granted = false;
  for (RunStep step : ServingSteps(variant)) {
    const ProgramEnd end = EndAt(facts, step, variant);
    if (end.status != 0) return {Kind::kError, {}, end, granted};
    // Set after the step's own end was tested: a failure at kGrantTime itself gives after_grant
    // false, one at any step after it true.
    granted = granted || step == RunStep::kGrantTime;
  }
  return {Kind::kServed};
}

void ShowRunNow(Report& report, const Date& today, const Forecast& forecast,
                const Config* config, bool gift) {
  using Kind = Forecast::Kind;
  const bool fails = forecast.kind == Kind::kError;
  // With no problem counted yet, a foreseen error gets the "problem: " lead and raises the count
  // to 1; with 2 counted it gets the plain lead and the count stays 2. The lead is picked before
  // the count changes, as both test for 0.
  const char* lead =
      fails && report.problems == 0 ? "problem: a run now: " : "a run now: ";
  report.problems += fails && report.problems == 0;
  const Str255 date = LongDateString(today);
  const Str255 month_day = TodaysMonthDay(today);
  switch (forecast.kind) {
    case Kind::kScreen:
      return Line(report, lead, "the screen ", ScreenName(forecast.screen),
                  ", serving no one");
    case Kind::kError:
      return Line(report, lead, "ends with ", forecast.end, " (",
                  DosCode{forecast.end.status}, ")",
                  forecast.after_grant
                      ? ", the time granted and the entry logged taken back: "
                        "the caller is served on a later call"
                      : ", the caller not served");
    case Kind::kNotBirthday:
      return Line(report, lead, "not the caller's birthday (", date,
                  ", month and day ", month_day, "): nothing is given");
    case Kind::kAlreadyServed:
      return Line(report, lead, "the caller's birthday (", date,
                  ", month and day ", month_day,
                  "), already served today: nothing is given");
    case Kind::kServed:
      break;
  }
  constexpr const char* kRecorded = ", the name put first in natalbox.dat";
  // config is dereferenced only past this return, so it may be null without a gift but must be
  // there for a served forecast with one.
  if (!gift) {
    return Line(report, lead, "the caller's birthday (", date,
                ", month and day ", month_day,
                "): served, the bulletins wishing a happy birthday, no time",
                kRecorded);
  }
  // The setting is asked before the file: with logging off the line says so even where CALLERS.LOG
  // was found.
  const char* log = !LoggingOn(*config)
                        ? ", no CALLERS.LOG entry (logging is off)"
                    : report.facts.log_found
                        ? ", an entry in CALLERS.LOG"
                        : ", no CALLERS.LOG entry (the file is not there)";
  Line(report, lead, "the caller's birthday (", date, ", month and day ",
       month_day, "): served, ", IntToText(ExtraSeconds(*config)),
       " seconds into SFDOORS.DAT line 16, the bulletins announcing ",
       Quote{(*config)[kExtraMinutes]}, " minutes", log, kRecorded);
}

}  // namespace setup_check
