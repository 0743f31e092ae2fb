#include "program/setup_check.h"

#include <string_view>

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/drop_files.h"
#include "door/gift_list.h"
#include "door/run_driver.h"
#include "door/time_grant.h"
#include "support/date_text.h"
#include "support/dos_path.h"
#include "support/number_text.h"
#include "support/runtime_error.h"
#include "support/text_file.h"

namespace {

// What a lookup gave: found, not there, or failed, as the run's search
// tells it; what is there, and the code of an absence, as Inspect does.
struct Lookup {
  int search;
  int code;
  EntryInfo info;
  bool found() const { return search == dos::kOk && code == dos::kOk; }
  bool missing() const {
    return search == dos::kFileNotFound &&
           (code == dos::kFileNotFound || code == dos::kPathNotFound);
  }
  int failure() const {
    return search != dos::kOk && search != dos::kFileNotFound ? search : code;
  }
  bool file() const { return info.kind == EntryInfo::Kind::kFile; }
  bool directory() const { return info.kind == EntryInfo::Kind::kDirectory; }
};

Lookup Look(FileSystem& fs, std::string_view path) {
  Lookup lookup;
  lookup.search = fs.Exists(path);
  lookup.code = fs.Inspect(path, &lookup.info);
  return lookup;
}

// The pieces a finding is made of, each written as it comes: the report
// builds no text of its own.
struct Quote {  // a text of a file, in quotes
  const Str255& text;
};
struct Path {  // the host path of a lookup
  const Lookup& lookup;
};
struct DosCode {  // "DOS error 3, path not found"
  int code;
};
struct NotFound {  // "not found (DOS error 2, ...), looked for as PATH"
  const Lookup& lookup;
};
struct Failed {  // "the lookup failed with DOS error 5, ... at PATH"
  const Lookup& lookup;
};
// Why a directory's "." is not there, given the lookup of the path itself:
// the path is not there, or is no directory.
struct NoDirectory {
  const Lookup& itself;
};

// The findings so far.
struct Report {
  StdOutput& out;
  int problems = 0;
};

void Put(Report& report, std::string_view text) {
  CheckDos(StdOutWrite(report.out, text), site::kStdOut, op::kWrite);
}
void Put(Report& report, const char* text) {
  Put(report, std::string_view(text));
}
void Put(Report& report, const Str255& text) { Put(report, text.view()); }

// A byte that is no printable ASCII shows as <NN>, so that the report stays
// plain text.
void Put(Report& report, const Quote& quote) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Put(report, "\"");
  for (char c : quote.text.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      Put(report, std::string_view(&c, 1));
    } else {
      const char escaped[] = {'<', kHex[byte >> 4], kHex[byte & 15], '>'};
      Put(report, std::string_view(escaped, sizeof escaped));
    }
  }
  Put(report, "\"");
}

// A directory looked up through its "." is shown without it.
void Put(Report& report, const Path& path) {
  std::string_view text = path.lookup.info.host_path;
  if (text == "/.") text = "/";
  if (text.ends_with("/.") && text.size() > 2) text.remove_suffix(2);
  Put(report, text);
}

void Put(Report& report, const DosCode& error) {
  Put(report, "DOS error ");
  Put(report, IntToText(error.code));
  if (error.code == dos::kFileNotFound) Put(report, ", file not found");
  if (error.code == dos::kPathNotFound) Put(report, ", path not found");
  if (error.code == dos::kAccessDenied) Put(report, ", access denied");
}

// Inspect tells a missing name from a missing directory on the way.
void Put(Report& report, const NotFound& absent) {
  Put(report, "not found (");
  Put(report, DosCode{absent.lookup.code});
  Put(report, "), looked for as ");
  Put(report, Path{absent.lookup});
}

void Put(Report& report, const Failed& failed) {
  Put(report, "the lookup failed with ");
  Put(report, DosCode{failed.lookup.failure()});
  Put(report, " at ");
  Put(report, Path{failed.lookup});
}

void Put(Report& report, const NoDirectory& why) {
  if (why.itself.found()) {
    Put(report, Path{why.itself});
    Put(report, " is no directory");
  } else if (why.itself.missing()) {
    Put(report, NotFound{why.itself});
  } else {
    Put(report, Failed{why.itself});
  }
}

// One finding, a line.
template <typename... Pieces>
void Line(Report& report, const Pieces&... pieces) {
  (Put(report, pieces), ...);
  Put(report, "\n");
}

// A finding that would end a served run with an error or leave it without
// its effect.
template <typename... Pieces>
void Problem(Report& report, const Pieces&... pieces) {
  ++report.problems;
  Line(report, "problem: ", pieces...);
}

// "\\sfbday.BBS" as "sfbday.BBS".
std::string_view WithoutSeparator(std::string_view name) {
  name.remove_prefix(1);
  return name;
}

// A run that needs a name it cannot join ends with code 3.
constexpr const char* kTooLong =
    " cannot be joined (more than 255 characters, or a byte 0): a run that "
    "needs the file ends with Runtime error 003";

// Where a run always joins the name: a problem when it cannot.
bool JoinOrReport(Report& report, std::string_view topic, const Str255& dir,
                  std::string_view name) {
  if (Joinable(dir, name)) return true;
  Problem(report, topic, ": ", Quote{dir}, " and ", WithoutSeparator(name),
          kTooLong);
  return false;
}

void NoteDriveLetter(Report& report, FileSystem& fs, const char* what,
                     const Str255& path) {
  const std::string_view text = path.view();
  const bool letter = text.size() >= 2 && text[1] == ':' &&
                      ((text[0] >= 'A' && text[0] <= 'Z') ||
                       (text[0] >= 'a' && text[0] <= 'z'));
  if (!letter) return;
  const Lookup named = Look(fs, text);
  Line(report, "note: ", what, " ", Quote{path},
       " begins with a drive letter, which the door does not interpret: it "
       "names ",
       Path{named}, " on this system");
}

constexpr const char* kEveryRunFails = ": every run ends with a run-time error";

// The configuration as the run reads it; false when a run would stop at
// the configuration screen or fail to read it.
bool CheckConfigFile(Report& report, FileSystem& fs, Config& config) {
  const Lookup cfg = Look(fs, kConfigFileName);
  if (cfg.missing()) {
    Problem(report, kConfigFileName, ": ", NotFound{cfg},
            ": a run shows its configuration screen and serves no one; "
            "natalbox /C creates the file");
    return false;
  }
  if (!cfg.found()) {
    Problem(report, kConfigFileName, ": ", Failed{cfg}, kEveryRunFails);
    return false;
  }
  if (!cfg.file() || !cfg.info.readable) {
    Problem(report, kConfigFileName, ": ", Path{cfg},
            cfg.file() ? " may not be read" : " is no file", kEveryRunFails);
    return false;
  }
  Line(report, "config: ", kConfigFileName, " found as ", Path{cfg});
  LoadConfig(fs, config);
  return true;
}

void ShowSettings(Report& report, const Config& config) {
  Line(report, "setting 1, work path: ", Quote{config[kWorkPath]});
  Line(report, "setting 2, display path: ", Quote{config[kDisplayPath]});
  const int16_t minutes = TextToSaturatedInt(config[kExtraMinutes]);
  const int16_t seconds = ExtraSeconds(config);
  Line(
      report, "setting 3, extra minutes: ", Quote{config[kExtraMinutes]}, ": ",
      IntToText(minutes), " minutes, ", IntToText(seconds), " seconds granted",
      seconds != minutes * 60L ? " (held at the end of the 16-bit range)" : "");
  Line(report, "setting 4, logging: ", Quote{config[kLogFlag]},
       LoggingOn(config) ? ": on, an entry in CALLERS.LOG for each gift of time"
                         : ": off, no entry in CALLERS.LOG");
  Line(report, "setting 5, minimum level: ", Quote{config[kMinSecurity]},
       ": callers of level ",
       IntToText(TextToSaturatedInt(config[kMinSecurity])),
       " or more get the extra time");
}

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

void CheckWorkDirectory(Report& report, FileSystem& fs, const Config& config) {
  const Str255& work = config[kWorkPath];
  const bool logging = LoggingOn(config);
  constexpr const char* kTimeFails =
      ": a run that grants time ends with a run-time error";
  NoteDriveLetter(report, fs, "the work path", work);
  if (!Joinable(work, kCallersLogName)) {
    if (logging) {
      return Problem(report, "CALLERS.LOG: ", Quote{work}, " and callers.log",
                     kTooLong);
    }
    return Line(report, "CALLERS.LOG: ", Quote{work}, " and callers.log",
                kTooLong, "; not used while logging is off");
  }
  const Lookup dir = Look(fs, (work + kDirectoryItself).view());
  if (dir.missing()) {
    const Lookup itself = Look(fs, work.view());
    return Unused(report, logging, "work directory: ", NoDirectory{itself});
  }
  if (!dir.found()) {
    if (logging)
      return Problem(report, "work directory: ", Failed{dir}, kTimeFails);
    return Line(report, "work directory: ", Failed{dir});
  }
  Line(report, "work directory: ", Path{dir}, " is a directory");
  const Lookup log = Look(fs, (work + kCallersLogName).view());
  if (log.missing()) {
    return Unused(report, logging, "work directory: CALLERS.LOG ",
                  NotFound{log}, "; the door never creates it");
  }
  if (!log.found()) {
    if (logging)
      return Problem(report, "CALLERS.LOG: ", Failed{log}, kTimeFails);
    return Line(report, "CALLERS.LOG: ", Failed{log});
  }
  // Appending reads the tail and writes over the end; the lock opens it
  // for reading.
  const bool usable = log.file() && log.info.readable && log.info.writable;
  if (usable) {
    Line(report, "CALLERS.LOG: found as ", Path{log},
         ", the door may append to it",
         logging ? "" : "; not used while logging is off");
  } else if (logging) {
    Problem(report, "CALLERS.LOG: found as ", Path{log},
            ", but the door may not read and write it", kTimeFails);
  } else {
    Line(report, "CALLERS.LOG: found as ", Path{log},
         ", the door may not read and write it; not used while logging is "
         "off");
  }
}

void CheckDisplayDirectory(Report& report, FileSystem& fs,
                           const Config& config) {
  const Str255& display = config[kDisplayPath];
  constexpr const char* kTopic = "display directory: ";
  constexpr const char* kServedFails =
      ": a served run ends with a run-time error";
  NoteDriveLetter(report, fs, "the display path", display);
  if (display.empty()) {
    return Problem(report, kTopic,
                   "the display path is empty and names no directory of the "
                   "BBS: a served run ends with Runtime error 003");
  }
  if (!JoinOrReport(report, "display directory", display, kPlainBulletinName))
    return;
  const Lookup dir = Look(fs, (display + kDirectoryItself).view());
  if (dir.missing()) {
    const Lookup itself = Look(fs, display.view());
    return Problem(report, kTopic, NoDirectory{itself}, kServedFails);
  }
  if (!dir.found()) return Problem(report, kTopic, Failed{dir}, kServedFails);
  if (!dir.info.writable) {
    return Problem(report, kTopic, Path{dir},
                   " is a directory, but the door may not create files in it",
                   kServedFails);
  }
  Line(report, kTopic, Path{dir},
       " is a directory, and the door may create and replace files in it");
  for (std::string_view name : {kPlainBulletinName, kColourBulletinName}) {
    const Lookup bulletin = Look(fs, (display + name).view());
    const std::string_view shown = WithoutSeparator(name);
    if (bulletin.missing()) continue;
    if (!bulletin.found()) {
      Problem(report, shown, ": ", Failed{bulletin}, kServedFails);
    } else if (!bulletin.file() || !bulletin.info.replaceable) {
      Problem(report, shown, ": found as ", Path{bulletin},
              ", which the door may not replace", kServedFails);
    }
  }
}

// The list as a run goes on with it, read by the run's own reader; false
// when a run would not get as far as the birthday.
bool CheckDoorDirectory(Report& report, FileSystem& fs, const Date& today,
                        GiftList& list) {
  constexpr const char* kTopic = "door directory: ";
  const Lookup here = Look(fs, ".");
  if (!here.found()) return Problem(report, kTopic, Failed{here}), false;
  if (!here.info.readable) {
    Problem(report, kTopic, "the door may not take its lock in ", Path{here},
            kEveryRunFails);
  }
  if (!here.info.writable) {
    Problem(report, kTopic, "the door may not create or replace files in ",
            Path{here},
            ": a served run ends with a run-time error, and every run while ",
            kGiftListFile, " is missing");
  }
  if (here.info.readable && here.info.writable) {
    Line(report, kTopic, Path{here},
         ": the door may take its lock and rewrite ", kGiftListFile, " there");
  }
  const Lookup file = Look(fs, kGiftListFile);
  if (file.missing()) {
    Line(report, kGiftListFile, ": ", NotFound{file}, ": a run creates it");
  } else if (!file.found()) {
    Problem(report, kGiftListFile, ": ", Failed{file}, kEveryRunFails);
    return false;
  } else if (!file.file() || !file.info.readable) {
    Problem(report, kGiftListFile, ": found as ", Path{file},
            ", which the door may not read", kEveryRunFails);
    return false;
  } else {
    ReadLines(fs, kGiftListFile, list, site::kGiftListRead);
    const bool current = list[1] == LongDateString(today);
    const int names = NamesInList(list);
    Line(report, kGiftListFile, ": found as ", Path{file}, ", dated ",
         Quote{list[1]},
         current ? " (today), " : " (another day: a run starts anew), ",
         IntToText(names), names == 1 ? " name" : " names");
    if (!file.info.replaceable) {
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

// Lines of LF alone are one line to the reader: the first line read holds
// a line feed. The line's number, 0 when no line holds one.
template <int N>
int LineWithLineFeed(const LineFile<N>& lines) {
  for (int i = 1; i <= N; ++i) {
    if (lines[i].view().find('\n') != std::string_view::npos) return i;
  }
  return 0;
}

// MM-DD: two digits, a hyphen and two digits.
bool BeginsWithMonthDay(const Str255& date) {
  const std::string_view text = date.view();
  auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  return text.size() >= kMonthDayLength && digit(0) && digit(1) &&
         text[2] == '-' && digit(3) && digit(4);
}

// One drop file: found, and read as the run reads it.
template <int N>
bool ReadDropFile(Report& report, FileSystem& fs, const Str255& dir,
                  std::string_view name, const char* shown, uint16_t read_site,
                  LineFile<N>& lines, Lookup& lookup) {
  if (!JoinOrReport(report, shown, dir, name)) return false;
  const Str255 path = dir + name;
  lookup = Look(fs, path.view());
  if (lookup.missing()) {
    Problem(report, shown, ": ", NotFound{lookup},
            ": a run shows its error screen and serves no one");
    return false;
  }
  if (!lookup.found()) {
    Problem(report, shown, ": ", Failed{lookup},
            ": a run ends with a run-time error");
    return false;
  }
  if (!lookup.file() || !lookup.info.readable) {
    Problem(report, shown, ": found as ", Path{lookup},
            ", which the door may not read: a run ends with a run-time error");
    return false;
  }
  Line(report, shown, ": found as ", Path{lookup});
  ReadLines(fs, path, lines, read_site);
  return true;
}

// The caller as DOOR.SYS names it, and why a run could never find the
// birthday in it.
void ShowDoorSysCaller(Report& report, const DoorLines& door_lines) {
  const Str255& birth = door_lines[kDoorSysBirthDateLine];
  Line(report, "caller: name ", Quote{door_lines[kDoorSysNameLine]},
       " (DOOR.SYS line 10), level ", Quote{door_lines[kDoorSysSecurityLine]},
       " (line 15), birth date ", Quote{birth}, " (line 32)");
  if (const int n = LineWithLineFeed(door_lines)) {
    Problem(report, "DOOR.SYS: line ", IntToText(n),
            " holds a line feed: its lines end in LF alone, which the door "
            "reads as one line, so the caller is never found to have a "
            "birthday; the door needs CR LF line ends");
  } else if (!BeginsWithMonthDay(birth)) {
    Problem(report, "DOOR.SYS: line 32 ", Quote{birth},
            " does not begin with two digits, a hyphen and two digits: the "
            "door reads the birth date as MM-DD, so the caller is never "
            "found to have a birthday");
  }
}

// The caller as SFDOORS.DAT names it, and whether the time can land.
void ShowSfDoorsCaller(Report& report, const SfDoorsLines& sf_lines) {
  Line(report, "caller: name ", Quote{sf_lines[kSfDoorsNameLine]},
       " (SFDOORS.DAT line 2, written into CALLERS.LOG)");
  if (const int n = LineWithLineFeed(sf_lines)) {
    Problem(report, "SFDOORS.DAT: line ", IntToText(n),
            " holds a line feed: its lines end in LF alone, which the door "
            "reads as one line, so the time would not land on line 16; the "
            "door needs CR LF line ends");
  }
}

// What a door run would do now for the caller, who gets the time when
// `gift` is set.
void ShowRunNow(Report& report, const Date& today, const DoorLines& door_lines,
                const Config& config, const GiftList& list, bool gift) {
  const Str255 date = LongDateString(today);
  const Str255 month_day = TodaysMonthDay(today);
  switch (JudgeBirthday(door_lines, today, list)) {
    case BirthdayVerdict::NotBirthday:
      return Line(report, "a run now: not the caller's birthday (", date,
                  ", month and day ", month_day, "): nothing is given");
    case BirthdayVerdict::AlreadyServed:
      return Line(report, "a run now: the caller's birthday (", date,
                  ", month and day ", month_day,
                  "), already served today: nothing is given");
    case BirthdayVerdict::GiftDue:
      break;
  }
  // A run that would fail or fall short is not shown as serving.
  if (report.problems > 0) {
    return Line(report, "a run now: the caller's birthday (", date,
                ", month and day ", month_day,
                "): due to be served, but the problems above end such a run "
                "with a run-time error or leave it without its effect");
  }
  constexpr const char* kRecorded = ", the name put first in natalbox.dat";
  if (!gift) {
    return Line(report, "a run now: the caller's birthday (", date,
                ", month and day ", month_day,
                "): served, the bulletins wishing a happy birthday, no time",
                kRecorded);
  }
  Line(report, "a run now: the caller's birthday (", date, ", month and day ",
       month_day, "): served, ", IntToText(ExtraSeconds(config)),
       " seconds into SFDOORS.DAT line 16, the bulletins announcing ",
       Quote{config[kExtraMinutes]}, " minutes",
       LoggingOn(config) ? ", an entry in CALLERS.LOG where it is found"
                         : ", no CALLERS.LOG entry (logging is off)",
       kRecorded);
}

// The caller of the drop files, judged as a run judges; `config` and `list`
// are null when the run would not get that far.
void CheckCaller(Report& report, FileSystem& fs, const Date& today,
                 const Str255& drop_dir, const Config* config,
                 const GiftList* list) {
  NoteDriveLetter(report, fs, "the drop-file directory", drop_dir);
  DoorLines door_lines;
  SfDoorsLines sf_lines;
  Lookup door_sys;
  Lookup sf_doors;
  const bool door_read =
      ReadDropFile(report, fs, drop_dir, kDoorSysFile, "DOOR.SYS",
                   site::kDoorSysRead, door_lines, door_sys);
  const bool sf_read =
      ReadDropFile(report, fs, drop_dir, kSfDoorsFile, "SFDOORS.DAT",
                   site::kSfDoorsRead, sf_lines, sf_doors);
  if (door_read) ShowDoorSysCaller(report, door_lines);
  if (sf_read) ShowSfDoorsCaller(report, sf_lines);
  if (!door_read || config == nullptr) return;
  const bool gift =
      ServedVariant(door_lines, *config) == BulletinVariant::WithGift;
  Line(report, "caller: level ",
       IntToText(TextToSaturatedInt(door_lines[kDoorSysSecurityLine])),
       gift ? " reaches the minimum " : " is below the minimum ",
       IntToText(TextToSaturatedInt((*config)[kMinSecurity])),
       gift ? ": the caller gets the time" : ": a greeting, no time");
  if (gift && sf_read && !sf_doors.info.replaceable) {
    Problem(report, "SFDOORS.DAT: the door may not replace ", Path{sf_doors},
            ": a run that grants time ends with a run-time error");
  }
  if (list != nullptr)
    ShowRunNow(report, today, door_lines, *config, *list, gift);
}

}  // namespace

int CheckSetup(FileSystem& fs, const Date& today, const Str255* drop_dir,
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
    CheckDisplayDirectory(report, fs, config);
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
