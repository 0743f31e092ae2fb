#include "program/setup_check.h"

#include <string>
#include <string_view>

#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/drop_files.h"
#include "door/gift_list.h"
#include "door/run_driver.h"
#include "door/time_grant.h"
#include "support/helpers.h"
#include "support/runtime_error.h"
#include "support/text_file.h"

namespace {

// The findings so far, written out one line at a time.
struct Report {
  StdOutput& out;
  int problems = 0;
};

void Line(Report& report, std::string_view topic, const std::string& text) {
  std::string line(topic);
  line += ": ";
  line += text;
  line += '\n';
  CheckDos(StdOutWrite(report.out, line), site::kStdOut, op::kWrite);
}

// A finding that would end a served run with an error or leave it without
// its effect.
void Problem(Report& report, std::string_view topic, const std::string& text) {
  ++report.problems;
  Line(report, "problem", std::string(topic) + ": " + text);
}

// A text of a file, in quotes; a byte that is no printable ASCII as <NN>,
// so that the report stays plain text.
std::string Quoted(const Str255& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      quoted += c;
    } else {
      quoted += '<';
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
      quoted += '>';
    }
  }
  return quoted + "\"";
}

std::string Number(long value) { return std::string(IntToText(value).view()); }

// "DOS error 3, path not found".
std::string DosError(int code) {
  std::string text = "DOS error " + Number(code);
  switch (code) {
    case dos::kFileNotFound:
      return text + ", file not found";
    case dos::kPathNotFound:
      return text + ", path not found";
    case dos::kAccessDenied:
      return text + ", access denied";
    default:
      return text;
  }
}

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
  // A directory looked up through its "." is shown without it.
  std::string where() const {
    std::string_view path = info.host_path;
    if (path == "/.") return "/";
    if (path.ends_with("/.")) path.remove_suffix(2);
    return std::string(path);
  }
  bool file() const { return info.kind == EntryInfo::Kind::kFile; }
  bool directory() const { return info.kind == EntryInfo::Kind::kDirectory; }
};

Lookup Look(FileSystem& fs, const Str255& path) {
  Lookup lookup;
  lookup.search = fs.Exists(path.view());
  lookup.code = fs.Inspect(path.view(), &lookup.info);
  return lookup;
}

// Inspect tells a missing name from a missing directory on the way.
std::string NotFound(const Lookup& lookup) {
  return "not found (" + DosError(lookup.code) + "), looked for as " +
         lookup.where();
}

std::string LookupFailed(const Lookup& lookup) {
  return "the lookup failed with " + DosError(lookup.failure()) + " at " +
         lookup.where();
}

// As the run looks for a directory: its own "." entry, found only when it
// is one, joined as the run joins a file name.
constexpr std::string_view kItself = "\\.";

// Why a directory's "." is not there: the path is not, or is something else.
std::string NoDirectory(FileSystem& fs, const Str255& path) {
  const Lookup itself = Look(fs, path);
  if (itself.found()) return itself.where() + " is no directory";
  return itself.missing() ? NotFound(itself) : LookupFailed(itself);
}

// The names a run joins must fit its 255-byte texts.
bool Fits(const Str255& dir, std::string_view name) {
  return dir.size() + name.size() <= static_cast<size_t>(Str255::kCapacity);
}

std::string TooLong(const Str255& dir, std::string_view name) {
  return Quoted(dir) + " and " + std::string(name.substr(1)) +
         " make more than 255 characters: a run that needs the file ends "
         "with Runtime error 003";
}

// Where a run always joins the name: a problem when it does not fit.
bool Joinable(Report& report, std::string_view topic, const Str255& dir,
              std::string_view name) {
  if (Fits(dir, name)) return true;
  Problem(report, topic, TooLong(dir, name));
  return false;
}

void NoteDriveLetter(Report& report, std::string_view what, const Str255& path,
                     FileSystem& fs) {
  const std::string_view text = path.view();
  const bool letter = text.size() >= 2 && text[1] == ':' &&
                      ((text[0] >= 'A' && text[0] <= 'Z') ||
                       (text[0] >= 'a' && text[0] <= 'z'));
  if (!letter) return;
  Line(report, "note",
       std::string(what) + " " + Quoted(path) +
           " begins with a drive letter, which the door does not interpret: "
           "it names " +
           Look(fs, path).where() + " on this system");
}

// The configuration as the run reads it; false when a run would stop at
// the configuration screen or fail to read it.
bool CheckConfigFile(Report& report, FileSystem& fs, Config& config) {
  const Lookup cfg = Look(fs, kConfigFileName);
  if (cfg.missing()) {
    Problem(report, kConfigFileName,
            NotFound(cfg) +
                ": a run shows its configuration screen and serves no one; "
                "natalbox /C creates the file");
    return false;
  }
  if (!cfg.found()) {
    Problem(report, kConfigFileName,
            LookupFailed(cfg) + ": every run ends with a run-time error");
    return false;
  }
  if (!cfg.file() || !cfg.info.readable) {
    Problem(report, kConfigFileName,
            cfg.where() + (cfg.file() ? " may not be read" : " is no file") +
                ": every run ends with a run-time error");
    return false;
  }
  Line(report, "config",
       std::string(kConfigFileName) + " found as " + cfg.where());
  LoadConfig(fs, config);
  return true;
}

void ShowSettings(Report& report, const Config& config) {
  Line(report, "setting 1, work path", Quoted(config[kWorkPath]));
  Line(report, "setting 2, display path", Quoted(config[kDisplayPath]));
  const int16_t minutes = TextToSaturatedInt(config[kExtraMinutes]);
  const int16_t seconds = ExtraSeconds(config);
  std::string granted = Quoted(config[kExtraMinutes]) + ": " + Number(minutes) +
                        " minutes, " + Number(seconds) + " seconds granted";
  if (seconds != minutes * 60L)
    granted += " (held at the end of the 16-bit range)";
  Line(report, "setting 3, extra minutes", granted);
  Line(report, "setting 4, logging",
       Quoted(config[kLogFlag]) +
           (LoggingOn(config)
                ? ": on, an entry in CALLERS.LOG for each gift of time"
                : ": off, no entry in CALLERS.LOG"));
  const int16_t minimum = TextToSaturatedInt(config[kMinSecurity]);
  Line(report, "setting 5, minimum level",
       Quoted(config[kMinSecurity]) + ": callers of level " + Number(minimum) +
           " or more get the extra time");
}

void CheckWorkDirectory(Report& report, FileSystem& fs, const Config& config) {
  const Str255& work = config[kWorkPath];
  const bool logging = LoggingOn(config);
  NoteDriveLetter(report, "the work path", work, fs);
  // Only logging needs the work directory.
  auto report_unused = [&](const std::string& text) {
    if (logging) {
      Problem(report, "work directory",
              text + ": no CALLERS.LOG entry will be written");
    } else {
      Line(report, "work directory", text + "; not used while logging is off");
    }
  };
  if (!Fits(work, kCallersLogName)) {
    return logging
               ? Problem(report, "CALLERS.LOG", TooLong(work, kCallersLogName))
               : Line(report, "CALLERS.LOG", TooLong(work, kCallersLogName));
  }
  const Lookup dir = Look(fs, work + kItself);
  if (dir.missing()) return report_unused(NoDirectory(fs, work));
  if (!dir.found()) {
    if (logging) {
      Problem(report, "work directory",
              LookupFailed(dir) +
                  ": a run that grants time ends with a run-time error");
    } else {
      Line(report, "work directory", LookupFailed(dir));
    }
    return;
  }
  Line(report, "work directory", dir.where() + " is a directory");
  const Lookup log = Look(fs, work + kCallersLogName);
  if (log.missing()) {
    return report_unused("CALLERS.LOG " + NotFound(log) +
                         "; the door never creates it");
  }
  if (!log.found()) {
    return logging ? Problem(report, "CALLERS.LOG",
                             LookupFailed(log) +
                                 ": a run that grants time ends with a "
                                 "run-time error")
                   : Line(report, "CALLERS.LOG", LookupFailed(log));
  }
  // Appending reads the tail and writes over the end; the lock opens it
  // for reading.
  const bool usable = log.file() && log.info.readable && log.info.writable;
  const std::string found = "found as " + log.where();
  if (usable) {
    Line(report, "CALLERS.LOG",
         found + ", the door may append to it" +
             (logging ? "" : "; not used while logging is off"));
  } else if (logging) {
    Problem(report, "CALLERS.LOG",
            found +
                ", but the door may not read and write it: a run that grants "
                "time ends with a run-time error");
  } else {
    Line(report, "CALLERS.LOG",
         found +
             ", the door may not read and write it; not used while "
             "logging is off");
  }
}

void CheckDisplayDirectory(Report& report, FileSystem& fs,
                           const Config& config) {
  const Str255& display = config[kDisplayPath];
  NoteDriveLetter(report, "the display path", display, fs);
  const char* topic = "display directory";
  const std::string fails = ": a served run ends with a run-time error";
  if (!Joinable(report, topic, display, kPlainBulletinName)) return;
  const Lookup dir = Look(fs, display + kItself);
  if (dir.missing()) {
    return Problem(report, topic, NoDirectory(fs, display) + fails);
  }
  if (!dir.found()) return Problem(report, topic, LookupFailed(dir) + fails);
  if (!dir.info.writable) {
    return Problem(report, topic,
                   dir.where() +
                       " is a directory, but the door may not create files "
                       "in it" +
                       fails);
  }
  Line(report, topic,
       dir.where() +
           " is a directory, and the door may create and replace files in "
           "it");
  for (std::string_view name : {kPlainBulletinName, kColourBulletinName}) {
    const Lookup bulletin = Look(fs, display + name);
    const std::string shown(name.substr(1));
    if (bulletin.missing()) continue;
    if (!bulletin.found()) {
      Problem(report, shown, LookupFailed(bulletin) + fails);
    } else if (!bulletin.file() || !bulletin.info.replaceable) {
      Problem(report, shown,
              "found as " + bulletin.where() +
                  ", which the door may not replace" + fails);
    }
  }
}

// The list as a run goes on with it, read by the run's own reader; false
// when a run would not get as far as the birthday.
bool CheckDoorDirectory(Report& report, FileSystem& fs, const Date& today,
                        GiftList& list) {
  const char* topic = "door directory";
  const Lookup here = Look(fs, ".");
  if (!here.found()) return Problem(report, topic, LookupFailed(here)), false;
  if (!here.info.readable) {
    Problem(report, topic,
            "the door may not take its lock in " + here.where() +
                ": every run ends with a run-time error");
  }
  if (!here.info.writable) {
    Problem(report, topic,
            "the door may not create or replace files in " + here.where() +
                ": a served run ends with a run-time error, and every run "
                "while " +
                kGiftListFile + " is missing");
  }
  if (here.info.readable && here.info.writable) {
    Line(report, topic,
         here.where() + ": the door may take its lock and rewrite " +
             kGiftListFile + " there");
  }
  const Lookup file = Look(fs, kGiftListFile);
  if (file.missing()) {
    Line(report, kGiftListFile, NotFound(file) + ": a run creates it");
  } else if (!file.found()) {
    Problem(report, kGiftListFile,
            LookupFailed(file) + ": every run ends with a run-time error");
    return false;
  } else if (!file.file() || !file.info.readable) {
    Problem(report, kGiftListFile,
            "found as " + file.where() +
                ", which the door may not read: every run ends with a "
                "run-time error");
    return false;
  } else {
    ReadLines(fs, kGiftListFile, list, site::kGiftListRead);
    const bool current = list[1] == LongDateString(today);
    const int names = NamesInList(list);
    Line(report, kGiftListFile,
         "found as " + file.where() + ", dated " + Quoted(list[1]) +
             (current ? " (today), " : " (another day: a run starts anew), ") +
             Number(names) + (names == 1 ? " name" : " names"));
    if (!file.info.replaceable) {
      Problem(report, kGiftListFile,
              "the door may not replace it: a served run ends with a "
              "run-time error");
    }
  }
  // A list created by the run holds today's date and placeholders only, as
  // one reset for the day does: both serve the same callers.
  ResetForNewDay(today, list);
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
  return text.size() >= 5 && digit(0) && digit(1) && text[2] == '-' &&
         digit(3) && digit(4);
}

// One drop file: found, and read as the run reads it.
template <int N>
bool ReadDropFile(Report& report, FileSystem& fs, const Str255& dir,
                  std::string_view name, std::string_view shown,
                  uint16_t read_site, LineFile<N>& lines, Lookup& lookup) {
  const std::string topic(shown);
  if (!Joinable(report, topic, dir, name)) return false;
  lookup = Look(fs, dir + name);
  if (lookup.missing()) {
    Problem(report, topic,
            NotFound(lookup) +
                ": a run shows its error screen and serves no "
                "one");
    return false;
  }
  if (!lookup.found()) {
    Problem(report, topic,
            LookupFailed(lookup) + ": a run ends with a run-time error");
    return false;
  }
  if (!lookup.file() || !lookup.info.readable) {
    Problem(report, topic,
            "found as " + lookup.where() +
                ", which the door may not read: a run ends with a run-time "
                "error");
    return false;
  }
  Line(report, topic, "found as " + lookup.where());
  ReadLines(fs, dir + name, lines, read_site);
  return true;
}

// The caller of the drop files, judged as a run judges; `config` and `list`
// are null when the run would not get that far.
void CheckCaller(Report& report, FileSystem& fs, const Date& today,
                 const Str255& drop_dir, const Config* config,
                 const GiftList* list) {
  NoteDriveLetter(report, "the drop-file directory", drop_dir, fs);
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
  if (door_read) {
    const Str255& birth = door_lines[kDoorSysBirthDateLine];
    Line(report, "caller",
         "name " + Quoted(door_lines[kDoorSysNameLine]) +
             " (DOOR.SYS line 10), level " +
             Quoted(door_lines[kDoorSysSecurityLine]) +
             " (line 15), birth date " + Quoted(birth) + " (line 32)");
    if (const int n = LineWithLineFeed(door_lines)) {
      Problem(report, "DOOR.SYS",
              "line " + Number(n) +
                  " holds a line feed: its lines end in LF alone, which the "
                  "door reads as one line, so the caller is never found to "
                  "have a birthday; the door needs CR LF line ends");
    } else if (!BeginsWithMonthDay(birth)) {
      Problem(report, "DOOR.SYS",
              "line 32 " + Quoted(birth) +
                  " does not begin with two digits, a hyphen and two digits: "
                  "the door reads the birth date as MM-DD, so the caller is "
                  "never found to have a birthday");
    }
  }
  if (sf_read) {
    Line(report, "caller",
         "name " + Quoted(sf_lines[kSfDoorsNameLine]) +
             " (SFDOORS.DAT line 2, written into CALLERS.LOG)");
    if (const int n = LineWithLineFeed(sf_lines)) {
      Problem(report, "SFDOORS.DAT",
              "line " + Number(n) +
                  " holds a line feed: its lines end in LF alone, which the "
                  "door reads as one line, so the time would not land on "
                  "line 16; the door needs CR LF line ends");
    }
  }
  if (!door_read || config == nullptr) return;
  const BulletinVariant variant = ServedVariant(door_lines, *config);
  const bool gift = variant == BulletinVariant::WithGift;
  const std::string level =
      Number(TextToSaturatedInt(door_lines[kDoorSysSecurityLine]));
  const std::string minimum =
      Number(TextToSaturatedInt((*config)[kMinSecurity]));
  Line(report, "caller",
       "level " + level +
           (gift ? " reaches the minimum " + minimum +
                       ": the caller gets the time"
                 : " is below the minimum " + minimum +
                       ": a greeting, no time"));
  if (gift && sf_read && !sf_doors.info.replaceable) {
    Problem(report, "SFDOORS.DAT",
            "the door may not replace " + sf_doors.where() +
                ": a run that grants time ends with a run-time error");
  }
  if (list == nullptr) return;
  const std::string today_text =
      std::string(LongDateString(today).view()) + ", month and day " +
      std::string(Left(NumericDateString(today), 5).view());
  switch (JudgeBirthday(door_lines, today, *list)) {
    case BirthdayVerdict::NotBirthday:
      Line(report, "a run now",
           "not the caller's birthday (" + today_text + "): nothing is given");
      return;
    case BirthdayVerdict::AlreadyServed:
      Line(report, "a run now",
           "the caller's birthday (" + today_text +
               "), already served today: nothing is given");
      return;
    case BirthdayVerdict::GiftDue:
      break;
  }
  std::string served = "the caller's birthday (" + today_text + "): served, ";
  if (gift) {
    served += Number(ExtraSeconds(*config)) +
              " seconds into SFDOORS.DAT line 16, the bulletins announcing " +
              Quoted((*config)[kExtraMinutes]) + " minutes";
    served += LoggingOn(*config) ? ", an entry in CALLERS.LOG where it is found"
                                 : ", no CALLERS.LOG entry (logging is off)";
  } else {
    served += "the bulletins wishing a happy birthday, no time";
  }
  Line(report, "a run now", served + ", the name put first in natalbox.dat");
}

}  // namespace

int CheckSetup(FileSystem& fs, const Date& today, const Str255* drop_dir,
               StdOutput& out) {
  Report report{out};
  Line(report, "natalbox /T",
       "the setup as a door run finds it; nothing is written, created, "
       "renamed or locked");
  Line(report, "today", std::string(LongDateString(today).view()));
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
    Line(report, "drop files",
         "not checked: natalbox /T DROPDIR checks a caller's DOOR.SYS and "
         "SFDOORS.DAT");
  }
  Line(report, "result",
       report.problems == 0
           ? std::string("no problem found")
           : Number(report.problems) +
                 (report.problems == 1 ? " problem" : " problems") + " found");
  CheckDos(StdOutFlush(out), site::kStdOut, op::kClose);
  return report.problems == 0 ? 0 : 1;
}
