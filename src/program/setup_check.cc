#include "program/setup_check.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string_view>

#include "bulletin/bulletin_sites.h"
#include "bulletin/bulletins.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/drop_files.h"
#include "door/gift_list.h"
#include "door/prerequisites.h"
#include "door/run_driver.h"
#include "door/time_grant.h"
#include "program/volume_limits.h"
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
struct Escaped {  // a name of the host, as a path shows it
  std::string_view text;
};
struct DosCode {  // "DOS error 3, path not found"
  int code;
};
struct NotFound {  // "not found (DOS error 2, ...), looked for as PATH"
  const Lookup& lookup;
};
struct Failed {  // "the lookup failed with DOS error 5, ... at PATH"
  const Lookup& lookup;
  int code = 0;  // the run's own search's, when it failed
};
// Why a directory's "." is not there, given the lookup of the path itself:
// the path is not there, or is no directory.
struct NoDirectory {
  const Lookup& itself;
};

// The steps of a run after its prerequisites, in the run's order, at which
// the findings foresee the run's end.
enum Step {
  kConfigRead,
  kListLock,
  kListLoad,
  kDoorSysRead,
  kServingPaths,
  kGrantRead,
  kGrantWrite,
  kPlainBulletin,
  kColourBulletin,
  kLogAppend,
  kRecord,
  kSteps
};

// What the findings tell of a run now, for its forecast.
struct RunFacts {
  // The door's own prerequisites as walked; unknown until walked.
  Finding start[std::size(kPrerequisites)];
  // The end a run would meet at each step; status 0 where none is seen.
  ProgramEnd ends[kSteps] = {};
  bool log_found = false;  // CALLERS.LOG is there to take an entry
};

// The findings so far.
struct Report {
  StdOutput& out;
  int problems = 0;
  RunFacts facts = {};
};

// A failure foreseen at `step`: the first one stands.
void Foresee(Report& report, Step step, int code, uint16_t where,
             uint16_t operation) {
  ProgramEnd& end = report.facts.ends[step];
  if (end.status == 0) end = {code, true, where, operation};
}
void ForeseeDenied(Report& report, Step step, uint16_t where,
                   uint16_t operation = op::kOpen) {
  Foresee(report, step, dos::kAccessDenied, where, operation);
}

void Put(Report& report, std::string_view text) {
  CheckDos(StdOutWrite(report.out, text), site::kStdOut, op::kWrite);
}
void Put(Report& report, const char* text) {
  Put(report, std::string_view(text));
}
void Put(Report& report, const Str255& text) { Put(report, text.view()); }

void Put(Report& report, const ProgramEnd& end) {
  const RuntimeErrorReport text = FormatReport(end);
  // Without its full stop and CR LF.
  Put(report, text.view().substr(0, kReportLength - 3));
}

// A byte that is no printable ASCII (below 32, or 127 and up) shows as
// <NN>, in a quoted text and a path alike, so that the report stays plain
// text, one finding a line.
void PutEscaped(Report& report, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      Put(report, std::string_view(&c, 1));
    } else {
      const char escaped[] = {'<', kHex[byte >> 4], kHex[byte & 15], '>'};
      Put(report, std::string_view(escaped, sizeof escaped));
    }
  }
}

void Put(Report& report, const Escaped& name) { PutEscaped(report, name.text); }

void Put(Report& report, const Quote& quote) {
  Put(report, "\"");
  PutEscaped(report, quote.text.view());
  Put(report, "\"");
}

// A directory looked up through its "." is shown without it.
std::string_view HostPath(const Lookup& lookup) {
  std::string_view text = lookup.info.host_path;
  if (text == "/.") text = "/";
  if (text.ends_with("/.") && text.size() > 2) text.remove_suffix(2);
  return text;
}

void Put(Report& report, const Path& path) {
  PutEscaped(report, HostPath(path.lookup));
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
  Put(report,
      DosCode{failed.code != 0 ? failed.code : failed.lookup.failure()});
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
       kHostDriveLetters
           ? " begins with a drive letter, a drive of this system: it names "
           : " begins with a drive letter, which the door does not "
             "interpret: it names ",
       Path{named}, " on this system");
}

constexpr const char* kEveryRunFails = ": every run ends with a run-time error";

// A text file's lines as the door reads them: what ended each of the first
// N, and how many the file has, a last one without CR LF counted.
template <int N>
struct ReadFile {
  LineFile<N> lines;
  bool ended_by_cr[N] = {};
  int count = 0;  // lines in the whole file, up to a byte 26
};

template <int N>
void ReadWithEnds(FileSystem& fs, const Str255& path, uint16_t read_site,
                  ReadFile<N>& file) {
  LineReader reader = OpenLineReader(fs, path, read_site);
  Str255 rest;
  for (int n = 1; !TextEnded(reader); ++n) {
    Str255& line = n <= N ? file.lines[n] : rest;
    ReadLine(reader, line);
    const bool cr = FinishLine(reader, nullptr);
    if (n <= N) file.ended_by_cr[n - 1] = cr;
    file.count = n;
  }
  CloseLineReader(reader);
}

// Whether a line holds a line feed.
bool HoldsLineFeed(const Str255& line) {
  return line.view().find('\n') != std::string_view::npos;
}

// The line ends of a file as the door reads them: a line ends at a CR only,
// an LF right after it belonging to the end; any other LF is a byte of a
// line. `used` are the lines the door takes from the file, in order; a
// finding that changes what one of them holds is a problem, any other a
// note. `effect` says what LF alone does to the file in a run.
template <int N>
void ShowLineEnds(Report& report, const char* name, const ReadFile<N>& file,
                  std::initializer_list<int> used, const char* effect) {
  const int read = file.count < N ? file.count : N;
  int with_lf = 0;
  bool any_cr = false;
  for (int n = 1; n <= read; ++n) {
    with_lf += HoldsLineFeed(file.lines[n]);
    any_cr = any_cr || file.ended_by_cr[n - 1];
  }
  if (with_lf == 0) return;
  if (!any_cr) {
    return Problem(report, name,
                   ": its lines end in LF alone, and a line ends only at a "
                   "CR: the door reads the file as one line, line 1 (its "
                   "first 255 bytes), and lines 2 to ",
                   IntToText(N), " as empty", effect,
                   "; the door needs CR LF line ends");
  }
  // Every line read that ends in LF before its CR: LF CR line ends.
  int lf_cr = 0;
  for (int n = 1; n <= read; ++n) {
    const std::string_view text = file.lines[n].view();
    lf_cr += file.ended_by_cr[n - 1] && text.ends_with('\n') &&
             text.find('\n') == text.size() - 1;
  }
  if (lf_cr == with_lf && with_lf > 1) {
    const int shown = *used.begin() <= read ? *used.begin() : 1;
    return Problem(report, name,
                   ": its lines end in LF CR: a line ends at the CR, so each "
                   "line the door reads ends in a line feed, line ",
                   IntToText(shown), " as ", Quote{file.lines[shown]},
                   "; the door needs CR LF line ends");
  }
  // A stray line feed: which line holds it, as the door reads it; a
  // problem where the door uses the line.
  for (int n = 1; n <= read; ++n) {
    const std::string_view text = file.lines[n].view();
    const size_t at = text.find('\n');
    if (at == std::string_view::npos) continue;
    bool is_used = false;
    for (int u : used) is_used = is_used || u == n;
    Line(report, is_used ? "problem: " : "note: ", name, ": line ",
         IntToText(n), " holds a line feed that ends no line: the door reads ",
         Quote{file.lines[n]}, " as line ", IntToText(n),
         at == 0 ? ""
                 : "; were it meant to end a line, each line after it is "
                   "read one number early");
    report.problems += is_used;
  }
}

// The new files of replacements a killed run left in a directory the door
// writes: no later run removes them. `dir` is the directory as the door
// names it, `shown` its host path.
void ShowLeftovers(Report& report, FileSystem& fs, std::string_view dir,
                   std::string_view shown) {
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
    int u = 0;
    while (units[u].seconds > 1 && age < 2 * units[u].seconds) ++u;
    Line(report, "note: left over: ", Escaped{shown}, shown == "/" ? "" : "/",
         Escaped{found[i].name}, ", ", IntToText(age / units[u].seconds),
         units[u].unit,
         " old: the new file of a run that was killed while it wrote; no "
         "run removes it, and it may be deleted");
  }
}

// What the file system under the door's directory cannot keep of the
// door's promises.
void ShowVolumeLimit(Report& report, FileSystem& fs, std::string_view shown) {
  char type[64];
  if (const int code = fs.VolumeType(".", type, sizeof type)) {
    return Line(report, "note: ", Escaped{shown},
                ": the lookup of its file system failed with ", DosCode{code});
  }
  if (const char* limit = VolumeLimit(type))
    Line(report, "note: door directory: on ", Escaped{type}, limit);
}

// The configuration as the run reads it; false when a run would stop at
// the configuration screen or fail to read it.
bool CheckConfigFile(Report& report, FileSystem& fs, Config& config) {
  // The run's list: the configuration's check comes after the drop files'.
  RunState unused;
  const Finding finding = kPrerequisites[2](fs, Str255(), unused);
  report.facts.start[2] = finding;
  const Lookup cfg = Look(fs, kConfigFileName);
  if (finding.screen == StopScreen::kNoConfig) {
    Problem(report, kConfigFileName, ": ", NotFound{cfg},
            ": a run shows its configuration screen and serves no one; "
            "natalbox /C creates the file");
    return false;
  }
  if (!finding.met() || !cfg.found()) {
    Problem(report, kConfigFileName, ": ", Failed{cfg, finding.end.status},
            kEveryRunFails);
    return false;
  }
  if (!cfg.file() || !cfg.info.readable) {
    Problem(report, kConfigFileName, ": ", Path{cfg},
            cfg.file() ? " may not be read" : " is no file", kEveryRunFails);
    ForeseeDenied(report, kConfigRead, site::kConfigRead);
    return false;
  }
  Line(report, "config: ", kConfigFileName, " found as ", Path{cfg});
  ReadFile<Config::kCount> file;
  ReadWithEnds(fs, kConfigFileName, site::kConfigRead, file);
  for (int n = 1; n <= Config::kCount; ++n) config[n] = file.lines[n];
  ShowLineEnds(report, kConfigFileName, file, {1, 2, 3, 4, 5}, "");
  return true;
}

void ShowSettings(Report& report, const Config& config) {
  Line(report, "setting A, work path: ", Quote{config[kWorkPath]});
  Line(report, "setting B, display path: ", Quote{config[kDisplayPath]});
  const int16_t minutes = TextToSaturatedInt(config[kExtraMinutes]);
  const int16_t seconds = ExtraSeconds(config);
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
    if (logging) {
      Foresee(report, kLogAppend, dir.failure(), site::kCallersLogCheck,
              op::kSearch);
      return Problem(report, "work directory: ", Failed{dir}, kTimeFails);
    }
    return Line(report, "work directory: ", Failed{dir});
  }
  Line(report, "work directory: ", Path{dir}, " is a directory");
  const Lookup log = Look(fs, (work + kCallersLogName).view());
  if (log.missing()) {
    return Unused(report, logging, "work directory: CALLERS.LOG ",
                  NotFound{log}, "; the door never creates it");
  }
  if (!log.found()) {
    if (logging) {
      Foresee(report, kLogAppend, log.failure(), site::kCallersLogCheck,
              op::kSearch);
      return Problem(report, "CALLERS.LOG: ", Failed{log}, kTimeFails);
    }
    return Line(report, "CALLERS.LOG: ", Failed{log});
  }
  report.facts.log_found = true;
  // Appending reads the tail and writes over the end; the lock opens it
  // for reading.
  const bool usable = log.file() && log.info.readable && log.info.writable;
  if (usable) {
    Line(report, "CALLERS.LOG: found as ", Path{log},
         ", the door may append to it",
         logging ? "" : "; not used while logging is off");
  } else if (logging) {
    ForeseeDenied(report, kLogAppend,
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
  if (!dir.found()) {
    // The run looks for it before it serves, at the first bulletin's site.
    Foresee(report, kServingPaths, dir.failure(), 0, op::kSearch);
    return Problem(report, kTopic, Failed{dir}, kServedFails);
  }
  if (!dir.info.writable) {
    // Each fails; the caller's level decides which is written first.
    ForeseeDenied(report, kPlainBulletin, site::kBulletinPlain);
    ForeseeDenied(report, kColourBulletin, site::kBulletinColour);
    return Problem(report, kTopic, Path{dir},
                   " is a directory, but the door may not create files in it",
                   kServedFails);
  }
  Line(report, kTopic, Path{dir},
       " is a directory, and the door may create and replace files in it");
  ShowLeftovers(report, fs, display.view(), HostPath(dir));
  for (std::string_view name : {kPlainBulletinName, kColourBulletinName}) {
    const Lookup bulletin = Look(fs, (display + name).view());
    const std::string_view shown = WithoutSeparator(name);
    const bool plain = name == kPlainBulletinName;
    const Step step = plain ? kPlainBulletin : kColourBulletin;
    const uint16_t where = plain ? site::kBulletinPlain : site::kBulletinColour;
    if (bulletin.missing()) continue;
    if (!bulletin.found()) {
      Problem(report, shown, ": ", Failed{bulletin}, kServedFails);
      Foresee(report, step, bulletin.failure(), where, op::kOpen);
    } else if (!bulletin.file() || !bulletin.info.replaceable) {
      Problem(report, shown, ": found as ", Path{bulletin},
              ", which the door may not replace", kServedFails);
      ForeseeDenied(report, step, where);
    }
  }
}

// The list as a run goes on with it, read by the run's own reader; false
// when a run would not get as far as the birthday.
bool CheckDoorDirectory(Report& report, FileSystem& fs, const Date& today,
                        GiftList& list) {
  constexpr const char* kTopic = "door directory: ";
  const Lookup here = Look(fs, ".");
  if (!here.found()) {
    Foresee(report, kListLock, here.failure(), site::kGiftListLock, op::kLock);
    return Problem(report, kTopic, Failed{here}, kEveryRunFails), false;
  }
  if (!here.info.readable) {
    ForeseeDenied(report, kListLock, site::kGiftListLock, op::kLock);
    Problem(report, kTopic, "the door may not take its lock in ", Path{here},
            kEveryRunFails);
  }
  if (!here.info.writable) {
    ForeseeDenied(report, kRecord, site::kGiftListWrite);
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
    if (!here.info.writable)
      ForeseeDenied(report, kListLoad, site::kGiftListCreate);
    Line(report, kGiftListFile, ": ", NotFound{file}, ": a run creates it");
  } else if (!file.found()) {
    Foresee(report, kListLoad, file.failure(), site::kGiftListCheck,
            op::kSearch);
    Problem(report, kGiftListFile, ": ", Failed{file}, kEveryRunFails);
    return false;
  } else if (!file.file() || !file.info.readable) {
    ForeseeDenied(report, kListLoad, site::kGiftListRead);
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
      ForeseeDenied(report, kRecord, site::kGiftListWrite);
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

// MM-DD: two digits, a hyphen and two digits.
bool BeginsWithMonthDay(const Str255& date) {
  const std::string_view text = date.view();
  auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  return text.size() >= kMonthDayLength && digit(0) && digit(1) &&
         text[2] == '-' && digit(3) && digit(4);
}

// A drop file, as the run's list checks it and the run reads it.
struct DropFile {
  int index;  // in kPrerequisites
  std::string_view name;
  const char* shown;
  uint16_t check_site;
  uint16_t read_site;
  Step read_step;
  Str255 RunState::*path;  // where the check puts the path it joined
};
constexpr DropFile kDoorSysDropFile = {0,
                                       kDoorSysFile,
                                       "DOOR.SYS",
                                       site::kDoorSysCheck,
                                       site::kDoorSysRead,
                                       kDoorSysRead,
                                       &RunState::door_sys};
constexpr DropFile kSfDoorsDropFile = {1,
                                       kSfDoorsFile,
                                       "SFDOORS.DAT",
                                       site::kSfDoorsCheck,
                                       site::kSfDoorsRead,
                                       kGrantRead,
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
  const Finding finding = kPrerequisites[drop_file.index](fs, dir, run);
  report.facts.start[drop_file.index] = finding;
  if (!JoinOrReport(report, shown, dir, name)) return false;
  lookup = Look(fs, (run.*drop_file.path).view());
  if (finding.screen != StopScreen::kNone) {
    Problem(report, shown, ": ", NotFound{lookup},
            ": a run shows its error screen and serves no one");
    return false;
  }
  if (!finding.met() || !lookup.found()) {
    // A run's own search meets what this lookup met.
    if (finding.met()) {
      report.facts.start[drop_file.index].end = {
          lookup.failure(), true, drop_file.check_site, op::kSearch};
    }
    Problem(report, shown, ": ", Failed{lookup, finding.end.status},
            ": a run ends with a run-time error");
    return false;
  }
  if (!lookup.file() || !lookup.info.readable) {
    ForeseeDenied(report, drop_file.read_step, read_site);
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
               "");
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
               "as line 16, after 14 empty lines");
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

// The first end a run would meet, walking its steps in order; served when
// none.
struct Forecast {
  enum class Kind { kScreen, kError, kNotBirthday, kAlreadyServed, kServed };
  Kind kind;
  StopScreen screen = StopScreen::kNone;
  ProgramEnd end = {0};
  bool after_grant = false;  // the run had granted time when it ended
};

Forecast Foretell(const RunFacts& facts, BirthdayVerdict verdict, bool gift,
                  const Finding& serving) {
  using Kind = Forecast::Kind;
  for (const Finding& finding : facts.start) {
    if (finding.end.status != 0) return {Kind::kError, {}, finding.end};
    if (finding.screen != StopScreen::kNone)
      return {Kind::kScreen, finding.screen};
  }
  for (Step step : {kConfigRead, kListLock, kListLoad, kDoorSysRead}) {
    if (facts.ends[step].status != 0)
      return {Kind::kError, {}, facts.ends[step]};
  }
  if (verdict == BirthdayVerdict::NotBirthday) return {Kind::kNotBirthday};
  if (verdict == BirthdayVerdict::AlreadyServed) return {Kind::kAlreadyServed};
  if (serving.end.status != 0) return {Kind::kError, {}, serving.end};
  // The steps of a served run in its order: with the gift, the colour
  // bulletin is written first.
  const Step with_gift[] = {kServingPaths,   kGrantRead,     kGrantWrite,
                            kColourBulletin, kPlainBulletin, kLogAppend,
                            kRecord};
  const Step greeting[] = {kServingPaths, kPlainBulletin, kColourBulletin,
                           kRecord};
  for (Step step : gift ? std::span<const Step>(with_gift)
                        : std::span<const Step>(greeting)) {
    ProgramEnd end = facts.ends[step];
    if (end.status == 0) continue;
    // The directory is looked for at the first bulletin's site.
    if (step == kServingPaths)
      end.site = gift ? site::kBulletinColour : site::kBulletinPlain;
    // The grant stands once SFDOORS.DAT is rewritten: what fails after it
    // takes it back.
    return {Kind::kError,
            {},
            end,
            gift && step != kServingPaths && step != kGrantRead &&
                step != kGrantWrite};
  }
  return {Kind::kServed};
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

// What a door run would do now, as the door would do it; a line that
// starts "problem: " when no finding above told of its end.
void ShowRunNow(Report& report, const Date& today, const Forecast& forecast,
                const Config* config, bool gift) {
  using Kind = Forecast::Kind;
  const bool fails = forecast.kind == Kind::kError;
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
  if (!gift) {
    return Line(report, lead, "the caller's birthday (", date,
                ", month and day ", month_day,
                "): served, the bulletins wishing a happy birthday, no time",
                kRecorded);
  }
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

// The caller of the drop files, judged as a run judges; `config` and `list`
// are null when the run would not get that far.
void CheckCaller(Report& report, FileSystem& fs, const Date& today,
                 const Str255& drop_dir, const Config* config,
                 const GiftList* list) {
  NoteDriveLetter(report, fs, "the drop-file directory", drop_dir);
  ReadFile<51> door_file;
  ReadFile<34> sf_file;
  Lookup door_sys;
  Lookup sf_doors;
  const bool door_read =
      ReadDropFile(report, fs, drop_dir, kDoorSysDropFile, door_file, door_sys);
  const bool sf_read =
      ReadDropFile(report, fs, drop_dir, kSfDoorsDropFile, sf_file, sf_doors);
  if (sf_read) {
    // The directory SFDOORS.DAT was found in.
    const std::string_view file = HostPath(sf_doors);
    ShowLeftovers(report, fs, drop_dir.view(),
                  file.substr(0, std::max<size_t>(file.rfind('/'), 1)));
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
      ForeseeDenied(report, kGrantWrite, site::kSfDoorsWrite);
      Problem(report, "SFDOORS.DAT: the door may not replace ", Path{sf_doors},
              ": a run that grants time ends with a run-time error");
    }
  }
  // The verdict needs the settings, the list and the caller's lines: a run
  // without one of them ends before it, where the findings foresee, or the
  // check cannot tell what it does.
  const RunFacts& facts = report.facts;
  const bool judged = config != nullptr && list != nullptr && door_read;
  bool ends_before = false;
  for (const Finding& f : facts.start) ends_before = ends_before || !f.met();
  for (Step step : {kConfigRead, kListLock, kListLoad, kDoorSysRead})
    ends_before = ends_before || facts.ends[step].status != 0;
  if (!judged && !ends_before) return;
  // Not asked of Foretell when the run ends before it.
  const BirthdayVerdict verdict = judged
                                      ? JudgeBirthday(door_lines, today, *list)
                                      : BirthdayVerdict::NotBirthday;
  Finding serving;
  if (judged && verdict == BirthdayVerdict::GiftDue) {
    serving = CheckServingPaths(
        fs, *config,
        gift ? BulletinVariant::WithGift : BulletinVariant::GreetingOnly);
  }
  ShowRunNow(report, today, Foretell(facts, verdict, gift, serving), config,
             gift);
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
    ShowDisplayDirectory(report, fs, config);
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
