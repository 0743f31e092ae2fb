/*
 * Looks at the places a door run depends on (its configuration, the work and display directories,
 * its own directory and the gift list) and tells what a run would meet there. Findings go two
 * ways: text into the report, and the step, site and error code of a coming failure into
 * report.facts, from which CheckCaller foretells how a run ends, so these checks have to come
 * before it. CheckConfigFile fills the Config that the settings, work and display checks read, and
 * CheckDoorDirectory leaves the GiftList that the birthday is judged by. For the files and the two
 * configured directories a missing entry is kept apart from a failed lookup, as a run can treat
 * the two differently.
 */
#include "program/setup_areas.h"

#include "bulletin/bulletin_sites.h"
#include "bulletin/bulletins.h"
#include "door/callers_log.h"
#include "door/door_sites.h"
#include "door/gift_list.h"
#include "door/prerequisites.h"
#include "door/run_steps.h"
#include "door/time_grant.h"
#include "program/setup_facts.h"
#include "program/setup_line_ends.h"
#include "program/setup_lookup.h"
#include "program/volume_limits.h"
#include "support/date_text.h"
#include "support/dos_path.h"
#include "support/number_text.h"
#include "support/runtime_error.h"
#include "support/text_file.h"

namespace setup_check {
namespace {

// The fix for a setting that names nothing.
constexpr const char* kSetAAndB =
    "; set A and B to the directories as this system names them";

// Only logging needs the work directory and CALLERS.LOG: without it, what
// is wrong with them is no problem.
template <typename... Pieces>
void Unused(Report& report, bool logging, const Pieces&... pieces) {
  if (logging) {
    Problem(report, pieces..., ": no CALLERS.LOG entry will be written");
  } else {
    Line(report, pieces..., "; not used while logging is off");
  }
}

// What the file system under the door's directory cannot keep of the
// door's promises.
void ShowVolumeLimit(Report& report, FileSystem& fs, std::string_view shown) {
  char type[64];
  // A code other than zero is a failure. The buffer starts uninitialised, so it is read further
  // down only once this call has returned zero.
  if (const int code = fs.VolumeType(".", type, sizeof type)) {
    return Line(report, "note: ", Escaped{shown},
                ": the lookup of its file system failed with ", DosCode{code});
  }
  // A null limit means there is nothing to note about this file system, and the report stays
  // silent.
  if (const char* limit = VolumeLimit(type))
    Line(report, "note: door directory: on ", Escaped{type}, limit);
}

}  // namespace

// The directory comes in two forms: `dir` goes to the file system for the listing, `shown` only
// into the text. What is found is a note and not a problem, and nothing is recorded in the facts.
void ShowLeftovers(Report& report, FileSystem& fs, std::string_view dir,
                   std::string_view shown) {
  // At most eight files are listed. The loop below indexes the array up to count, so count must
  // not exceed this size.
  constexpr int kMax = 8;
  LeftoverFile found[kMax];
  int count = 0;
  if (const int code = fs.FindLeftovers(dir, found, kMax, &count)) {
    return Line(report, "note: ", Escaped{shown},
                ": the listing for files a killed run left failed with ",
                DosCode{code});
  }
  for (int i = 0; i < count; ++i) {
    const long long age = found[i].age_seconds;
    const struct {
      long long seconds;
      const char* unit;
    } units[] = {
        {86400, " days"}, {3600, " hours"}, {60, " minutes"}, {1, " seconds"}};
    // Takes the largest unit of which the age holds at least two, so that the plural unit names
    // read right: 7200 seconds become 2 hours, while 7199 stay 119 minutes. The entry of one
    // second ends the search for ages below two minutes, zero included, so u stays inside the
    // table.
    int u = 0;
    while (units[u].seconds > 1 && age < 2 * units[u].seconds) ++u;
    // A directory shown with its separator, a root or the drop files',
    // takes no other.
    const bool separated = shown.ends_with(kHostSeparator);
    Line(report, "note: left over: ", Escaped{shown},
         separated ? "" : std::string_view(&kHostSeparator, 1),
         Escaped{found[i].name}, ", ", IntToText(age / units[u].seconds),
         units[u].unit,
         " old: the new file of a run that was killed while it wrote; no "
         "run removes it, and it may be deleted");
  }
}

// The run's own check decides whether a run would go on; the second lookup supplies the path and
// the rights for the text. `config` is filled only on the way to true, so a caller must not use it
// after false.
bool CheckConfigFile(Report& report, FileSystem& fs, Config& config) {
  RunState unused;
  const Finding finding = FindConfigFile(fs, Str255(), unused);
  // Recorded before the first return, so the facts hold this finding however the check ends.
  report.facts.Walked(FindConfigFile, finding);
  const Lookup cfg = Look(fs, kConfigFileName);
  if (finding.screen == StopScreen::kNoConfig) {
    Problem(report, kConfigFileName, ": ", NotFound{cfg},
            ": a run shows its configuration screen and serves no one; "
            "the door looks for it in the directory it is started in: start "
            "the door in its own directory, or make the file there with "
            "natalbox /C");
    return false;
  }
  // The file is looked up twice, and either lookup may fail by itself, so both are asked before
  // the details of the second are used.
  if (!finding.met() || !cfg.found()) {
    Problem(report, kConfigFileName, ": ", Failed{cfg, finding.end.status},
            kEveryRunFails);
    return false;
  }
  // Being found is not enough: a directory of that name, or a file without read permission, passes
  // the search and stops the run only at its read, which is the step foreseen here.
  if (!cfg.file() || !cfg.info.readable) {
    Problem(report, kConfigFileName, ": ", Path{cfg},
            cfg.file() ? " may not be read" : " is no file", kEveryRunFails);
    ForeseeDenied(report.facts, RunStep::kConfigRead, site::kConfigRead);
    return false;
  }
  Line(report, "config: ", kConfigFileName, " found as ", Path{cfg});
  ReadFile<Config::kCount> file;
  ReadWithEnds(fs, kConfigFileName, site::kConfigRead, file);
  for (int n = 1; n <= Config::kCount; ++n) config[n] = file.lines[n];
  ShowLineEnds(report, kConfigFileName, file, {1, 2, 3, 4, 5}, "", "");
  return true;
}

// Shows the settings as the file spells them and, for the numbers and the logging flag, as the run
// takes them, so that a mistyped value can be seen beside its effect.
void ShowSettings(Report& report, const Config& config) {
  Line(report, "setting A, work path: ", Quote{config[kWorkPath]});
  Line(report, "setting B, display path: ", Quote{config[kDisplayPath]});
  const int16_t minutes = TextToSaturatedInt(config[kExtraMinutes]);
  const int16_t seconds = ExtraSeconds(config);
  // The granted seconds are a 16-bit number, at most 32767. 546 minutes give 32760 and fit; 547
  // would need 32820, so the two sides differ and the remark is added.
  Line(
      report, "setting C, extra minutes: ", Quote{config[kExtraMinutes]}, ": ",
      IntToText(minutes), " minutes, ", IntToText(seconds), " seconds granted",
      seconds != minutes * 60L ? " (held at the end of the 16-bit range)" : "");
  Line(report, "setting D, logging: ", Quote{config[kLogFlag]},
       LoggingOn(config) ? ": on, an entry in CALLERS.LOG for each gift of time"
                         : ": off, no entry in CALLERS.LOG");
  Line(report, "setting E, minimum level: ", Quote{config[kMinSecurity]},
       ": callers of level ",
       IntToText(TextToSaturatedInt(config[kMinSecurity])),
       " or more get the extra time");
}

// The same finding weighs differently with the logging setting: with logging on it is a problem,
// with logging off only a line. The checks go from the joined name to the directory to the log
// itself, and the first one that fails ends the function.
void CheckWorkDirectory(Report& report, FileSystem& fs, const Config& config) {
  const Str255& work = config[kWorkPath];
  const bool logging = LoggingOn(config);
  constexpr const char* kTimeFails =
      ": a run that grants time ends with a run-time error";
  NoteDriveLetter(report, fs, "the work path", work, kSetAAndB);
  // The length is settled before the path and the name are joined for the lookup of the log below.
  if (!Joinable(work, kCallersLogName)) {
    if (logging) {
      return Problem(report, "CALLERS.LOG: ", Quote{work}, " and callers.log",
                     kTooLong);
    }
    return Line(report, "CALLERS.LOG: ", Quote{work}, " and callers.log",
                kTooLong, "; not used while logging is off");
  }
  const Lookup dir = Look(fs, (work + kDirectoryItself).view());
  // A missing directory costs the log entry but does not end the run, so no failure is foreseen.
  // The path is looked up once more by itself to let the message tell what it names.
  if (dir.missing()) {
    const Lookup itself = Look(fs, work.view());
    return Unused(report, logging, "work directory: ", NoDirectory{itself});
  }
  // A lookup that fails otherwise does end a run that logs. It is foreseen at the search for
  // CALLERS.LOG, because that is where the run would meet the directory's error.
  if (!dir.found()) {
    if (logging) {
      Foresee(report.facts, RunStep::kLogEntry, dir.failure(),
              site::kCallersLogCheck, op::kSearch);
      return Problem(report, "work directory: ", Failed{dir}, kTimeFails);
    }
    return Line(report, "work directory: ", Failed{dir});
  }
  Line(report, "work directory: ", Path{dir}, " is a directory");
  const Lookup log = Look(fs, (work + kCallersLogName).view());
  // Here too only the entry is lost, and no failure is foreseen.
  if (log.missing()) {
    return Unused(report, logging, "work directory: CALLERS.LOG ",
                  NotFound{log}, "; the door never creates it");
  }
  if (!log.found()) {
    if (logging) {
      Foresee(report.facts, RunStep::kLogEntry, log.failure(),
              site::kCallersLogCheck, op::kSearch);
      return Problem(report, "CALLERS.LOG: ", Failed{log}, kTimeFails);
    }
    return Line(report, "CALLERS.LOG: ", Failed{log});
  }
  // Set as soon as the log exists, before its permissions are judged and whatever the logging
  // setting is.
  report.facts.log_found = true;
  // Appending reads the tail and writes over the end; the lock opens it
  // for reading.
  const bool usable = log.file() && log.info.readable && log.info.writable;
  if (usable) {
    Line(report, "CALLERS.LOG: found as ", Path{log},
         ", the door may append to it",
         logging ? "" : "; not used while logging is off");
  } else if (logging) {
    // The lock comes first and needs only reading. An unreadable log is therefore refused at the
    // lock, while one that can be read but not written passes it and is refused at the open for
    // appending.
    ForeseeDenied(report.facts, RunStep::kLogEntry,
                  log.info.readable ? site::kCallersLog : site::kCallersLogLock,
                  log.info.readable ? op::kOpen : op::kLock);
    Problem(report, "CALLERS.LOG: found as ", Path{log},
            ", but the door may not read and write it", kTimeFails);
  } else {
    Line(report, "CALLERS.LOG: found as ", Path{log},
         ", the door may not read and write it; not used while logging is "
         "off");
  }
}

void ShowDisplayDirectory(Report& report, FileSystem& fs,
                          const Config& config) {
  const Str255& display = config[kDisplayPath];
  constexpr const char* kTopic = "display directory: ";
  constexpr const char* kServedFails =
      ": a served run ends with a run-time error";
  NoteDriveLetter(report, fs, "the display path", display, kSetAAndB);
  if (display.empty()) {
    return Problem(report, kTopic,
                   "the display path is empty and names no directory of the "
                   "BBS: a served run ends with Runtime error 003");
  }
  // JoinOrReport has already reported a path that is too long, so there is nothing to add here.
  if (!JoinOrReport(report, "display directory", display, kPlainBulletinName))
    return;
  const Lookup dir = Look(fs, (display + kDirectoryItself).view());
  // Nothing is put into the facts for a missing directory; when a gift is due, CheckCaller asks
  // CheckServingPaths about the configured paths itself.
  if (dir.missing()) {
    const Lookup itself = Look(fs, display.view());
    return Problem(report, kTopic, NoDirectory{itself}, kServedFails);
  }
  if (!dir.found()) {
    // The run looks for it before it serves, at the first bulletin's site.
    Foresee(report.facts, RunStep::kServingPaths, dir.failure(), 0,
            op::kSearch);
    return Problem(report, kTopic, Failed{dir}, kServedFails);
  }
  if (!dir.info.writable) {
    // Each fails; the caller's level decides which is written first.
    ForeseeBulletin(report.facts, site::kBulletinPlain, dos::kAccessDenied);
    ForeseeBulletin(report.facts, site::kBulletinColour, dos::kAccessDenied);
    return Problem(report, kTopic, Path{dir},
                   " is a directory, but the door may not create files in it",
                   kServedFails);
  }
  Line(report, kTopic, Path{dir},
       " is a directory, and the door may create and replace files in it");
  // Reached only for a directory that was found and is writable.
  ShowLeftovers(report, fs, display.view(), HostPath(dir));
  // A fault in one bulletin does not stop the loop, so both are reported in one go. Each is
  // foreseen at its own site, since the caller's level decides which one a run writes.
  for (std::string_view name : {kPlainBulletinName, kColourBulletinName}) {
    const Lookup bulletin = Look(fs, (display + name).view());
    const std::string_view shown = WithoutSeparator(name);
    const bool plain = name == kPlainBulletinName;
    const uint16_t where = plain ? site::kBulletinPlain : site::kBulletinColour;
    // A missing bulletin is no fault: the directory was found writable above, so a run can create
    // it.
    if (bulletin.missing()) continue;
    if (!bulletin.found()) {
      Problem(report, shown, ": ", Failed{bulletin}, kServedFails);
      ForeseeBulletin(report.facts, where, bulletin.failure());
    } else if (!bulletin.file() || !bulletin.info.replaceable) {
      Problem(report, shown, ": found as ", Path{bulletin},
              ", which the door may not replace", kServedFails);
      ForeseeBulletin(report.facts, where, dos::kAccessDenied);
    }
  }
}

// Returns false only where a run ends before it has the list. Faults that strike later, such as a
// list that may not be replaced, are reported and foreseen, yet the result is still true.
bool CheckDoorDirectory(Report& report, FileSystem& fs, const Date& today,
                        GiftList& list) {
  constexpr const char* kTopic = "door directory: ";
  const Lookup here = Look(fs, ".");
  if (!here.found()) {
    Foresee(report.facts, RunStep::kListLock, here.failure(),
            site::kGiftListLock, op::kLock);
    // Problem returns nothing, so the comma operator reports first and then yields false.
    return Problem(report, kTopic, Failed{here}, kEveryRunFails), false;
  }
  // No return here: the checks go on so that one report covers the permissions and the list
  // together. Reading is needed for the lock, writing for the replacement of the list, and a
  // directory may lack both.
  if (!here.info.readable) {
    ForeseeDenied(report.facts, RunStep::kListLock, site::kGiftListLock,
                  op::kLock);
    Problem(report, kTopic, "the door may not take its lock in ", Path{here},
            kEveryRunFails);
  }
  if (!here.info.writable) {
    ForeseeDenied(report.facts, RunStep::kRecord, site::kGiftListWrite);
    Problem(report, kTopic, "the door may not create or replace files in ",
            Path{here},
            ": a served run ends with a run-time error, and every run while ",
            kGiftListFile, " is missing");
  }
  if (here.info.readable && here.info.writable) {
    Line(report, kTopic, Path{here},
         ": the door may take its lock and rewrite ", kGiftListFile, " there");
  }
  ShowLeftovers(report, fs, ".", HostPath(here));
  ShowVolumeLimit(report, fs, HostPath(here));
  const Lookup file = Look(fs, kGiftListFile);
  if (file.missing()) {
    // A missing list has to be created while it is loaded, so in a directory without write
    // permission the run already fails there and not first at the record step.
    if (!here.info.writable)
      ForeseeDenied(report.facts, RunStep::kListLoad, site::kGiftListCreate);
    Line(report, kGiftListFile, ": ", NotFound{file}, ": a run creates it");
  } else if (!file.found()) {
    Foresee(report.facts, RunStep::kListLoad, file.failure(),
            site::kGiftListCheck, op::kSearch);
    Problem(report, kGiftListFile, ": ", Failed{file}, kEveryRunFails);
    return false;
  } else if (!file.file() || !file.info.readable) {
    ForeseeDenied(report.facts, RunStep::kListLoad, site::kGiftListRead);
    Problem(report, kGiftListFile, ": found as ", Path{file},
            ", which the door may not read", kEveryRunFails);
    return false;
  } else {
    // Only reached for a readable file, after the returns above have taken the failures a run
    // would meet.
    ReadLines(fs, kGiftListFile, list, site::kGiftListRead);
    const bool current = list[1] == LongDateString(today);
    const int names = NamesInList(list);
    Line(report, kGiftListFile, ": found as ", Path{file}, ", dated ",
         Quote{list[1]},
         current ? " (today), " : " (another day: a run starts anew), ",
         IntToText(names), names == 1 ? " name" : " names");
    // The list can still be read, so the run gets as far as the birthday and fails only when it
    // records a served caller.
    if (!file.info.replaceable) {
      ForeseeDenied(report.facts, RunStep::kRecord, site::kGiftListWrite);
      Problem(report, kGiftListFile,
              ": the door may not replace it: a served run ends with a "
              "run-time error");
    }
  }
  // A list created by the run holds today's date and placeholders only, as
  // one kept for today does: both serve the same callers.
  KeepForToday(LongDateString(today), list);
  return true;
}

}  // namespace setup_check
