#include "program/setup_caller.h"

#include <string_view>

#include "bulletin/bulletins.h"
#include "door/birthday_check.h"
#include "door/door_sites.h"
#include "door/drop_files.h"
#include "door/prerequisites.h"
#include "door/run_driver.h"
#include "door/run_steps.h"
#include "program/setup_areas.h"
#include "program/setup_facts.h"
#include "program/setup_forecast.h"
#include "program/setup_line_ends.h"
#include "program/setup_lookup.h"
#include "support/date_text.h"
#include "support/number_text.h"
#include "support/runtime_error.h"

namespace setup_check {
namespace {

// MM-DD: two digits, a hyphen and two digits.
bool BeginsWithMonthDay(const Str255& date) {
  const std::string_view text = date.view();
  auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  return text.size() >= kMonthDayLength && digit(0) && digit(1) &&
         text[2] == '-' && digit(3) && digit(4);
}

// How a drop file gets its CR LF: a conversion lasts one call.
constexpr const char* kDropFileLineEnds =
    ": the BBS writes its drop files anew for every call, so set it to "
    "write CR LF, or convert the file before each start of the door "
    "(sed -i 's/$/\\r/' FILE)";

// A drop file, as the run's list checks it and the run reads it.
struct DropFile {
  Prerequisite find;
  std::string_view name;
  const char* shown;
  uint16_t check_site;
  uint16_t read_site;
  RunStep read_step;
  Str255 RunState::*path;  // where the check puts the path it joined
};
constexpr DropFile kDoorSysDropFile = {
    FindDoorSys,         kDoorSysFile,       "DOOR.SYS",
    site::kDoorSysCheck, site::kDoorSysRead, RunStep::kDoorSysRead,
    &RunState::door_sys};
constexpr DropFile kSfDoorsDropFile = {FindSfDoors,        kSfDoorsFile,
                                       "SFDOORS.DAT",      site::kSfDoorsCheck,
                                       site::kSfDoorsRead, RunStep::kGrantTime,
                                       &RunState::sf_doors};

// One drop file: looked for by the run's own check, then read as the run
// reads it.
template <int N>
bool ReadDropFile(Report& report, FileSystem& fs, const Str255& dir,
                  const DropFile& drop_file, ReadFile<N>& file,
                  Lookup& lookup) {
  const std::string_view name = drop_file.name;
  const char* shown = drop_file.shown;
  const uint16_t read_site = drop_file.read_site;
  RunState run;
  const Finding finding = drop_file.find(fs, dir, run);
  const bool joined = JoinOrReport(report, shown, dir, name);
  if (joined) lookup = Look(fs, (run.*drop_file.path).view());
  // A run's own search meets what this lookup met.
  const bool unmet = joined && finding.met() && !lookup.found();
  report.facts.Walked(drop_file.find,
                      unmet
                          ? Finding{.end = {lookup.failure(), true,
                                            drop_file.check_site, op::kSearch}}
                          : finding);
  if (!joined) return false;
  if (finding.screen != StopScreen::kNone) {
    Problem(report, shown, ": ", NotFound{lookup},
            ": a run shows its error screen and serves no one");
    return false;
  }
  if (!finding.met() || !lookup.found()) {
    Problem(report, shown, ": ", Failed{lookup, finding.end.status},
            ": a run ends with a run-time error");
    return false;
  }
  if (!lookup.file() || !lookup.info.readable) {
    ForeseeDenied(report.facts, drop_file.read_step, read_site);
    Problem(report, shown, ": found as ", Path{lookup},
            ", which the door may not read: a run ends with a run-time error");
    return false;
  }
  Line(report, shown, ": found as ", Path{lookup});
  ReadWithEnds(fs, dir + name, read_site, file);
  return true;
}

// The caller as DOOR.SYS names it, and why a run could never find the
// birthday in it.
void ShowDoorSysCaller(Report& report, const ReadFile<51>& file) {
  const DoorLines& door_lines = file.lines;
  const Str255& birth = door_lines[kDoorSysBirthDateLine];
  Line(report, "caller: name ", Quote{door_lines[kDoorSysNameLine]},
       " (DOOR.SYS line 10), level ", Quote{door_lines[kDoorSysSecurityLine]},
       " (line 15), birth date ", Quote{birth}, " (line 32)");
  const int before = report.problems;
  ShowLineEnds(report, "DOOR.SYS", file,
               {kDoorSysNameLine, kDoorSysSecurityLine, kDoorSysBirthDateLine},
               "", kDropFileLineEnds);
  if (report.problems == before && !BeginsWithMonthDay(birth)) {
    Problem(report, "DOOR.SYS: line 32 ", Quote{birth},
            " does not begin with two digits, a hyphen and two digits: the "
            "door reads the birth date as MM-DD, so the caller is never "
            "found to have a birthday");
  }
}

// A number as the door writes the time: digits, a minus sign before them.
bool IsNumber(const Str255& text) {
  std::string_view digits = text.view();
  if (digits.starts_with('-')) digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The caller as SFDOORS.DAT names it, and whether the time can land.
void ShowSfDoorsCaller(Report& report, const ReadFile<34>& file) {
  const SfDoorsLines& sf_lines = file.lines;
  Line(report, "caller: name ", Quote{sf_lines[kSfDoorsNameLine]},
       " (SFDOORS.DAT line 2, written into CALLERS.LOG)");
  Line(report, "SFDOORS.DAT: ", IntToText(file.count),
       file.count == 1 ? " line" : " lines", ", line 16 ",
       Quote{sf_lines[kSfDoorsTimeLine]}, ", which a grant replaces");
  const int before = report.problems;
  ShowLineEnds(report, "SFDOORS.DAT", file,
               {kSfDoorsNameLine, kSfDoorsTimeLine},
               ": a grant keeps the BBS's lines in line 1 and writes the time "
               "as line 16, after 14 empty lines",
               kDropFileLineEnds);
  if (report.problems != before) return;
  if (file.count < SfDoorsLines::kCount ||
      !IsNumber(sf_lines[kSfDoorsTimeLine])) {
    Problem(report, "SFDOORS.DAT: ",
            file.count < SfDoorsLines::kCount ? "fewer than 34 lines"
                                              : "line 16 is not a number",
            ": the door's file has 34 lines or more, the time in seconds on "
            "line 16; a grant would replace something else",
            file.count < SfDoorsLines::kCount ? " and add empty lines up to 34"
                                              : "");
  }
}

}  // namespace

void CheckCaller(Report& report, FileSystem& fs, const Date& today,
                 const Str255& drop_dir, const Config* config,
                 const GiftList* list) {
  NoteDriveLetter(report, fs, "the drop-file directory", drop_dir,
                  "; give the directory as this system names it");
  ReadFile<51> door_file;
  ReadFile<34> sf_file;
  Lookup door_sys;
  Lookup sf_doors;
  const bool door_read =
      ReadDropFile(report, fs, drop_dir, kDoorSysDropFile, door_file, door_sys);
  const bool sf_read =
      ReadDropFile(report, fs, drop_dir, kSfDoorsDropFile, sf_file, sf_doors);
  if (sf_read) {
    // The directory SFDOORS.DAT was found in, with its separator.
    const std::string_view file = HostPath(sf_doors);
    ShowLeftovers(report, fs, drop_dir.view(),
                  file.substr(0, file.rfind(kHostSeparator) + 1));
  }
  if (door_read) ShowDoorSysCaller(report, door_file);
  if (sf_read) ShowSfDoorsCaller(report, sf_file);
  const DoorLines& door_lines = door_file.lines;
  bool gift = false;
  if (door_read && config != nullptr) {
    gift = ServedVariant(door_lines, *config) == BulletinVariant::WithGift;
    Line(report, "caller: level ",
         IntToText(TextToSaturatedInt(door_lines[kDoorSysSecurityLine])),
         gift ? " reaches the minimum " : " is below the minimum ",
         IntToText(TextToSaturatedInt((*config)[kMinSecurity])),
         gift ? ": the caller gets the time" : ": a greeting, no time");
    if (gift && sf_read && !sf_doors.info.replaceable) {
      ForeseeDenied(report.facts, RunStep::kGrantTime, site::kSfDoorsWrite);
      Problem(report, "SFDOORS.DAT: the door may not replace ", Path{sf_doors},
              ": a run that grants time ends with a run-time error");
    }
  }
  // The verdict needs the settings, the list and the caller's lines: a run
  // without one of them ends before it, where the findings foresee, or the
  // check cannot tell what it does.
  const RunFacts& facts = report.facts;
  const bool judged = config != nullptr && list != nullptr && door_read;
  if (!judged && !EndsBeforeVerdict(facts)) return;
  // Not asked of Foretell when the run ends before it.
  const BirthdayVerdict verdict = judged
                                      ? JudgeBirthday(door_lines, today, *list)
                                      : BirthdayVerdict::NotBirthday;
  const BulletinVariant variant =
      gift ? BulletinVariant::WithGift : BulletinVariant::GreetingOnly;
  Finding serving;
  if (judged && verdict == BirthdayVerdict::GiftDue)
    serving = CheckServingPaths(fs, *config, variant);
  ShowRunNow(report, today, Foretell(facts, verdict, variant, serving), config,
             gift);
}

}  // namespace setup_check
