// "natalbox /T" on BBS trees as sysops set them up: what it finds, its exit
// status, that it changes nothing and draws nothing; a door run on the same
// tree afterwards does what the check said. "--help", "/?" and "--version".
// A DOS BBS's own paths reach the door through a "C:" link.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "testing/crlf.h"
#include "testing/served_tree.h"

namespace e2e {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kJune15 = "@2026-06-15 12:00:00";  // a Monday
// The check prints this date after "today: ", and natalbox.dat carries it as its first line. A
// case that seeds natalbox.dat with it makes the caller count as already served today.
constexpr const char* kToday = "Monday June 15, 2026";

// The tree's caller, born on `birth`.
std::vector<std::string> CallerDoorSys(const std::string& birth) {
  // The leading :: is needed. Inside this namespace the one-argument function hides the global
  // one, so an unqualified call with three arguments would not compile. Name and security come
  // from a default ServedTree, so the result matches a tree laid out with LayOut(dir, {}).
  return ::CallerDoorSys(ServedTree{}.name, ServedTree{}.security, birth);
}

// Takes the name from the same default ServedTree as CallerDoorSys, so both drop files speak of
// one caller.
std::vector<std::string> SfDoors() { return CallerSfDoors(ServedTree{}.name); }

// Counterpart of CrLf for files with the wrong line ends: {"a", "b"} becomes "a\nb\n", the last
// line ended as well. By the door's rules such a file is a single line.
std::string Lf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\n";
  return bytes;
}

// The arguments go through as given, so "/T" must be among them for a setup check; the help and
// version tests use the same helper. The working directory is the tree's "door", where
// natalbox.cfg is looked for, so that directory must exist before the call.
PlainRun Check(const TempDir& dir, std::vector<std::string> args,
               bool as_user = false) {
  return RunWithoutTerminal(
      {.args = args, .cwd = dir.Path("door"), .as_user = as_user},
      std::nullopt);
}

// Every byte a plain line of text: printable ASCII and line feeds.
bool PlainAscii(const std::string& text) {
  // A CR, tab, escape, bell or DEL fails, and so does a byte from 0x80 up, whether char is signed
  // (negative, below 32) or unsigned (above 126). The check therefore has to print such bytes from
  // the drop files in a form like <0A> or <7F>.
  for (char c : text) {
    if (c != '\n' && (c < 32 || c > 126)) return false;
  }
  return true;
}

// The findings, one a line.
std::vector<std::string> Lines(const std::string& text) {
  // Splits at LF and drops whatever follows the last one, so a report whose final line lacks its
  // line feed loses that line and the expectations on it fail. "a\n\nb" gives "a" and "". For the
  // files the door reads, use DoorLinesOf, which has other rules.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// One way to set up the tree wrongly or unusually, with what the check must print about it and
// what a real run must then do. ExpectSetup plays a case through in a tree of its own.
struct SetupCase {
  const char* what;
  // A plain function pointer, so the lambdas in the tables can capture nothing and reach the tree
  // through the argument. It is applied to a complete, healthy tree before the first snapshot, so
  // its own edits do not count as changes.
  void (*spoil)(const TempDir& dir);
  bool as_user;
  // Lines the check must print, each as a part of one line.
  std::vector<std::string> findings;
  // The forecast, whole.
  std::string run_now;
  // 1 when the report holds at least one "problem: " line, else 0; notes do not raise it.
  // ExpectSetup checks this link as well as the number itself.
  int status;
  // A door run on the same tree on the birthday: its status, and whether
  // it wrote the bulletins.
  int run_status;
  // Compared with whether display/sfbday.BBS exists after the run. It is therefore also true in
  // the case that puts a directory of that name there, although that run ends with status 5.
  bool served;
};

// Removing first makes a mistyped or differently cased path fail the test instead of adding a
// second file beside the one meant. A failed ASSERT leaves this function alone, not its caller.
// The bytes are a C string, so content cannot hold a zero byte.
void Replace(const TempDir& dir, const char* relative, const char* bytes) {
  ASSERT_EQ(remove(dir.Path(relative).c_str()), 0) << relative;
  dir.Write(relative, bytes);
}

// A file's lines by the door's rules: a CR ends a line, an LF right after
// it belongs to the end.
std::vector<std::string> DoorLinesOf(const std::string& bytes) {
  // An LF is ordinary text unless it directly follows a CR. "a\n\rb\n\r" gives "a\n" and "b\n",
  // and a file with LF ends alone comes back as one line.
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      line += bytes[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    // Without this step the LF of a CR LF pair would become the first character of the next line.
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  // A last line without its CR still counts; a file that ends in CR or CR LF adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// What the door run did matches the check's forecast exactly: the report
// and status of a run-time error, the screen's message, or what a served
// run changed, and nothing else.
void ExpectRunAsForecast(const std::string& run_now, const PlainRun& run,
                         const TempDir& dir, const Tree& before) {
  // Phrases in the forecast itself choose what is checked, and the first match wins: a run-time
  // error, a screen, "nothing is given", and otherwise a served run. If the wording of the
  // forecast changes, these searches have to change with it. The snapshot in `before` must come
  // from right before the run.
  SCOPED_TRACE(run_now + "\nthe run's output: " + run.out);
  const Tree after = e2e::Snapshot(dir);
  const std::vector<std::string> changed = ChangedPaths(before, after);
  const auto changed_path = [&](const char* path) {
    return std::find(changed.begin(), changed.end(), path) != changed.end();
  };
  // The list's first name is DOOR.SYS's line 10, as the door reads both.
  const auto line = [&](const char* path, size_t n) {
    // A missing file counts as a file without lines, so asking for one of its lines gives an empty
    // string and the comparison, not the read, decides.
    const std::vector<std::string> lines = dir.Has(path)
                                               ? DoorLinesOf(dir.Read(path))
                                               : std::vector<std::string>{};
    // Lines are numbered from 1, as in the report, so n must be at least 1; past the end the
    // answer is empty.
    return n <= lines.size() ? lines[n - 1] : std::string();
  };
  const bool recorded =
      changed_path("door/natalbox.dat") &&
      line("door/natalbox.dat", 2) == line("node1/DOOR.SYS", 10);
  const size_t error = run_now.find("ends with Runtime error ");
  if (error != std::string::npos) {
    // Skips the 10 characters of "ends with " and takes the 30 of a report such as "Runtime error
    // 003 at 0220:0001". The code stands at offset 14 of that, three digits long, so "003" must be
    // exit status 3.
    const std::string report = run_now.substr(error + 10, 30);
    EXPECT_EQ(run.status, std::stoi(report.substr(14, 3)));
    EXPECT_TRUE(run.out.ends_with(report + ".\r\n"));
    EXPECT_FALSE(recorded);
    // What was given is taken back.
    EXPECT_FALSE(changed_path("node1/SFDOORS.DAT"));
    EXPECT_FALSE(changed_path("work/CALLERS.LOG"));
    return;
  }
  // The remaining outcomes, a screen, nothing given and a served caller, share exit status 0, so
  // the files and standard error have to tell them apart.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("Runtime error"), std::string::npos);
  const size_t screen = run_now.find("the screen \"");
  if (screen != std::string::npos) {
    // The searched phrase is 12 characters with its opening quote, so `from` is the first
    // character of the quoted message, which runs up to the next quote.
    const size_t from = screen + 12;
    // Compares the start of the line alone, because the text of the screen's further rows follows
    // it. "natalbox: " is 10 characters and "SFDOORS.DAT Was Not Found" is 25, so there the first
    // 35 are compared.
    EXPECT_EQ(
        run.err.substr(0, 10 + run_now.find('"', from) - from),
        "natalbox: " + run_now.substr(from, run_now.find('"', from) - from));
    EXPECT_THAT(changed, ElementsAre());
    return;
  }
  EXPECT_EQ(run.err, "");
  // This phrase covers both a caller without a birthday today and one already served. Such a run
  // may rewrite natalbox.dat but need not, so the loop accepts that path without demanding it.
  if (run_now.find("nothing is given") != std::string::npos) {
    for (const std::string& path : changed)
      EXPECT_EQ(path, "door/natalbox.dat");
    EXPECT_FALSE(dir.Has("display/sfbday.BBS"));
    return;
  }
  // The parenthesis closes the date in the forecast and keeps ", already served today" from
  // matching. It is an ASSERT because the code below cuts the granted seconds out of this same
  // text.
  ASSERT_NE(run_now.find("): served, "), std::string::npos);
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(changed_path("display/sfbday.BBS"));
  EXPECT_TRUE(changed_path("display/sfbday.clr"));
  // The phrase is missing when the caller's level is below the minimum. The bulletins then hold a
  // greeting, and SFDOORS.DAT must stay as it was.
  const size_t seconds = run_now.find(" seconds into SFDOORS.DAT line 16");
  if (seconds == std::string::npos) {
    EXPECT_FALSE(changed_path("node1/SFDOORS.DAT"));
  } else {
    // The number stands between "served, " (8 characters) and " seconds into", so the forecast for
    // 30 minutes yields "1800". It is compared as text, which also rules out blanks or leading
    // zeros in the file.
    const size_t from = run_now.find("served, ") + 8;
    const std::vector<std::string> sf =
        DoorLinesOf(dir.Read("node1/SFDOORS.DAT"));
    ASSERT_GE(sf.size(), 16u);
    EXPECT_EQ(sf[15], run_now.substr(from, seconds - from));
  }
  // The comma and "an" tell this from ", no CALLERS.LOG entry", which the forecast uses when the
  // file is missing or logging is off. The log must change in the first case and stay alone in the
  // second.
  const bool entry =
      run_now.find(", an entry in CALLERS.LOG") != std::string::npos;
  EXPECT_EQ(changed_path("work/CALLERS.LOG"), entry);
  if (entry) {
    EXPECT_THAT(dir.Read("work/CALLERS.LOG"),
                HasSubstr(" Received a Gift!\r\n"));
  }
}

// The check's lines, for what a case asks beyond the table.
std::vector<std::string> ExpectSetup(const SetupCase& c) {
  // The order matters: the tree is laid out and spoiled, then the snapshot is taken, then the
  // check runs, and the door run comes last. The one snapshot serves twice, to show that the check
  // changed nothing and to measure what the run changed.
  SCOPED_TRACE(c.what);
  TempDir dir;
  LayOut(dir, {});
  if (c.as_user) GiveToRunUser(dir);
  c.spoil(dir);
  const Tree before = e2e::Snapshot(dir);
  const PlainRun check = Check(dir, {"/T", dir.Path("node1")}, c.as_user);
  SCOPED_TRACE(check.out);
  EXPECT_EQ(check.status, c.status);
  EXPECT_EQ(check.err, "");
  EXPECT_TRUE(PlainAscii(check.out));
  const std::vector<std::string> lines = Lines(check.out);
  // An EXPECT with a return after it, because a function that returns a value cannot use ASSERT,
  // and lines[1] is read next.
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() < 2) return lines;
  EXPECT_EQ(lines[1], std::string("today: ") + kToday);
  // A copy, since the marker in it is replaced by the tree's path. The first "$" alone is
  // replaced, so a finding can name the tree once.
  for (std::string finding : c.findings) {
    // "$" stands for the tree.
    if (const size_t at = finding.find('$'); at != std::string::npos)
      finding.replace(at, 1, dir.path());
    EXPECT_THAT(lines, Contains(HasSubstr(finding))) << finding;
  }
  // The lines marked as problems are the ones the status counts.
  const auto problems = std::count_if(
      lines.begin(), lines.end(),
      [](const std::string& line) { return line.starts_with("problem: "); });
  // Ties the printed lines to the status in both directions: a problem without status 1 fails, and
  // so does status 1 without a problem.
  EXPECT_EQ(problems != 0, c.status == 1);
  const auto forecasts =
      std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("a run now: ") != std::string::npos;
      });
  EXPECT_EQ(forecasts, 1);
  // A plain string in Contains must equal a whole line, unlike the findings, which match as parts.
  // A forecast with a word too many fails here.
  EXPECT_THAT(lines, Contains(c.run_now));
  EXPECT_THAT(ChangedPaths(before, e2e::Snapshot(dir)), ElementsAre());

  // Runs on the very tree the check has just examined, from the same directory and as the same
  // user, so a difference from the forecast is a mistake in the check or in the door.
  const PlainRun run = RunWithoutTerminal({.args = {dir.Path("node1")},
                                           .cwd = dir.Path("door"),
                                           .as_user = c.as_user},
                                          std::nullopt);
  EXPECT_EQ(run.status, c.run_status);
  EXPECT_EQ(dir.Has("display/sfbday.BBS"), c.served);
  ExpectRunAsForecast(c.run_now, run, dir, before);
  return lines;
}

// The forecast for the default tree and its settings: 30 minutes are 1800 seconds, and level 20
// reaches the minimum of 10. Cases with other settings, levels or logs spell out their own text.
constexpr const char* kServedWithTime =
    "a run now: the caller's birthday (Monday June 15, 2026, month and day "
    "06-15): served, 1800 seconds into SFDOORS.DAT line 16, the bulletins "
    "announcing \"30\" minutes, an entry in CALLERS.LOG, the name put first "
    "in natalbox.dat";
// Holds the phrase "nothing is given", by which ExpectRunAsForecast picks its checks for a run
// that serves no one.
constexpr const char* kNotBirthday =
    "a run now: not the caller's birthday (Monday June 15, 2026, month and "
    "day 06-15): nothing is given";

TEST(SetupCheckTest, FindsWhatADoorRunWouldMeet) {
  // A case changes one thing in a healthy tree where it can, so that its findings have one cause.
  // Findings name just the lines that matter; the test after this one pins whole reports.
  const SetupCase cases[] = {
      {"a healthy tree",
       [](const TempDir&) {},
       false,
       {"setting C, extra minutes: \"30\": 30 minutes, 1800 seconds granted",
        "setting D, logging: \"Y\": on",
        "setting E, minimum level: \"10\": callers of level 10 or more",
        "CALLERS.LOG: found as /", "the door may append to it",
        "is a directory, and the door may create and replace files in it",
        "natalbox.dat: not found (DOS error 2, file not found)",
        "DOOR.SYS: found as /",
        "caller: name \"John Smith\" (DOOR.SYS line 10), level \"20\" (line "
        "15), birth date \"06-15-70\" (line 32)",
        "SFDOORS.DAT: 34 lines, line 16 \"3600\", which a grant replaces",
        "caller: level 20 reaches the minimum 10: the caller gets the time",
        "result: no problem found"},
       kServedWithTime,
       0,
       0,
       true},
      {"the editor's defaults, untouched",
       [](const TempDir& dir) {
         // The tree has no "C:" in the door directory, so both paths lead nowhere. The two
         // problems weigh differently: a missing work directory costs the log entry, while a
         // missing display directory ends the run with error 003.
         Replace(dir, "door/natalbox.cfg",
                 "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n");
       },
       false,
       {"note: the work path \"C:\\SF\\WORK\" begins with a drive letter, "
        "which the door does not interpret: it names /",
        "/door/C:/SF/WORK on this system",
        "problem: work directory: not found (DOS error 3, path not found)",
        "no CALLERS.LOG entry will be written",
        "problem: display directory: not found (DOS error 3, path not found)",
        "result: 2 problems found"},
       "a run now: ends with Runtime error 003 at 0220:0001 (DOS error 3, "
       "path not found), the caller not served",
       1,
       3,
       false},
      {"a display directory that is a file",
       [](const TempDir& dir) {
         // rmdir removes empty directories alone, so this relies on the laid-out display directory
         // having nothing in it.
         ASSERT_EQ(rmdir(dir.Path("display").c_str()), 0);
         dir.Write("display", "");
       },
       false,
       {"problem: display directory: /", "/display is no directory",
        "result: 1 problem found"},
       "a run now: ends with Runtime error 003 at 0220:0001 (DOS error 3, "
       "path not found), the caller not served",
       1,
       3,
       false},
      {"an empty display path",
       [](const TempDir& dir) {
         // The temporary string that c_str() points into lives until the end of this full
         // expression, so Replace can still read it. Keeping the pointer in a variable first would
         // leave it dangling.
         Replace(dir, "door/natalbox.cfg",
                 CrLf({dir.Path("work"), "", "30", "Y", "10"}).c_str());
       },
       false,
       {"problem: display directory: the display path is empty and names no "
        "directory of the BBS",
        "result: 1 problem found"},
       "a run now: ends with Runtime error 003 at 0220:0001 (DOS error 3, "
       "path not found), the caller not served",
       1,
       3,
       false},
      {"no CALLERS.LOG, logging on",
       [](const TempDir& dir) {
         // Logging is on here, so the missing log is a problem and the check exits with 1, yet the
         // run still serves the caller and exits with 0. With logging off the same gap is no
         // problem, as a later case shows.
         ASSERT_EQ(remove(dir.Path("work/CALLERS.LOG").c_str()), 0);
       },
       false,
       {"work directory: /",
        "problem: work directory: CALLERS.LOG not found "
        "(DOS error 2, file not found)",
        "the door never creates it: no CALLERS.LOG entry will be written",
        "result: 1 problem found"},
       "a run now: the caller's birthday (Monday June 15, 2026, month and day "
       "06-15): served, 1800 seconds into SFDOORS.DAT line 16, the bulletins "
       "announcing \"30\" minutes, no CALLERS.LOG entry (the file is not "
       "there), the name put first in natalbox.dat",
       1,
       0,
       true},
      {"a DOOR.SYS with MM/DD/YY",
       [](const TempDir& dir) {
         // The slash in the third place is what spoils the date. The caller was born on June 15,
         // but the door does not recognise the day, so the forecast says it is not the birthday.
         Replace(dir, "node1/DOOR.SYS",
                 CrLf(CallerDoorSys("06/15/70")).c_str());
       },
       false,
       {"problem: DOOR.SYS: line 32 \"06/15/70\" does not begin with two "
        "digits, a hyphen and two digits: the door reads the birth date as "
        "MM-DD",
        "result: 1 problem found"},
       kNotBirthday,
       1,
       0,
       false},
      {"an LF-only DOOR.SYS",
       [](const TempDir& dir) {
         Replace(dir, "node1/DOOR.SYS", Lf(CallerDoorSys("06-15-70")).c_str());
       },
       false,
       {"problem: DOOR.SYS: its lines end in LF alone, and a line ends only "
        "at a CR: the door reads the file as one line, line 1 (its first 255 "
        "bytes), and lines 2 to 51 as empty; the door needs CR LF line ends",
        "result: 1 problem found"},
       kNotBirthday,
       1,
       0,
       false},
      {"a DOOR.SYS with LF CR line ends",
       [](const TempDir& dir) {
         // Here the line numbers stay right and a line feed clings to the end of each line. The
         // month and day at the start of "06-15-70\n" still match, but "20\n" counts as level 0,
         // so the caller gets the greeting without the time.
         std::string bytes;
         for (const std::string& line : CallerDoorSys("06-15-70"))
           bytes += line + "\n\r";
         Replace(dir, "node1/DOOR.SYS", bytes.c_str());
       },
       false,
       {"caller: name \"John Smith<0A>\" (DOOR.SYS line 10), level \"20<0A>\" "
        "(line 15), birth date \"06-15-70<0A>\" (line 32)",
        "problem: DOOR.SYS: its lines end in LF CR: a line ends at the CR, so "
        "each line the door reads ends in a line feed, line 10 as \"John "
        "Smith<0A>\"; the door needs CR LF line ends",
        "caller: level 0 is below the minimum 10: a greeting, no time",
        "result: 1 problem found"},
       "a run now: the caller's birthday (Monday June 15, 2026, month and day "
       "06-15): served, the bulletins wishing a happy birthday, no time, the "
       "name put first in natalbox.dat",
       1,
       0,
       true},
      {"one stray LF in a line the door does not read",
       [](const TempDir& dir) {
         std::vector<std::string> lines = CallerDoorSys("06-15-70");
         lines[39] = "a\nb";
         Replace(dir, "node1/DOOR.SYS", CrLf(lines).c_str());
       },
       false,
       {"note: DOOR.SYS: line 40 holds a line feed that ends no line: the "
        "door reads \"a<0A>b\" as line 40; were it meant to end a line, each "
        "line after it is read one number early",
        "result: no problem found"},
       kServedWithTime,
       0,
       0,
       true},
      {"one stray LF in the level's line",
       [](const TempDir& dir) {
         std::vector<std::string> lines = CallerDoorSys("06-15-70");
         lines[14] = "2\n0";
         Replace(dir, "node1/DOOR.SYS", CrLf(lines).c_str());
       },
       false,
       {"problem: DOOR.SYS: line 15 holds a line feed that ends no line: the "
        "door reads \"2<0A>0\" as line 15",
        "caller: level 0 is below the minimum 10: a greeting, no time",
        "result: 1 problem found"},
       "a run now: the caller's birthday (Monday June 15, 2026, month and day "
       "06-15): served, the bulletins wishing a happy birthday, no time, the "
       "name put first in natalbox.dat",
       1,
       0,
       true},
      {"one stray LF in the last line the door reads",
       [](const TempDir& dir) {
         std::vector<std::string> lines = CallerDoorSys("06-15-70");
         lines[50] = "a\nb";
         Replace(dir, "node1/DOOR.SYS", CrLf(lines).c_str());
       },
       false,
       {"note: DOOR.SYS: line 51 holds a line feed that ends no line: the "
        "door reads \"a<0A>b\" as line 51; were it meant to end a line, each "
        "line after it is read one number early",
        "result: no problem found"},
       kServedWithTime,
       0,
       0,
       true},
      {"an LF-only SFDOORS.DAT",
       [](const TempDir& dir) {
         Replace(dir, "node1/SFDOORS.DAT", Lf(SfDoors()).c_str());
       },
       false,
       {"SFDOORS.DAT: 1 line, line 16 \"\", which a grant replaces",
        "problem: SFDOORS.DAT: its lines end in LF alone, and a line ends "
        "only at a CR: the door reads the file as one line, line 1 (its "
        "first 255 bytes), and lines 2 to 34 as empty: a grant keeps the "
        "BBS's lines in line 1 and writes the time as line 16, after 14 "
        "empty lines; the door needs CR LF line ends",
        "result: 1 problem found"},
       kServedWithTime,
       1,
       0,
       true},
      {"an SFDOORS.DAT of another layout",
       [](const TempDir& dir) {
         std::vector<std::string> lines(19, "TRUE");
         lines[1] = "John Smith";
         lines[15] = "FALSE";
         Replace(dir, "node1/SFDOORS.DAT", CrLf(lines).c_str());
       },
       false,
       {"SFDOORS.DAT: 19 lines, line 16 \"FALSE\", which a grant replaces",
        "problem: SFDOORS.DAT: fewer than 34 lines: the door's file has 34 "
        "lines or more, the time in seconds on line 16; a grant would "
        "replace something else and add empty lines up to 34",
        "result: 1 problem found"},
       kServedWithTime,
       1,
       0,
       true},
      {"an SFDOORS.DAT whose line 16 is no number",
       [](const TempDir& dir) {
         std::vector<std::string> lines = SfDoors();
         lines[15] = "-";
         Replace(dir, "node1/SFDOORS.DAT", CrLf(lines).c_str());
       },
       false,
       {"SFDOORS.DAT: 34 lines, line 16 \"-\", which a grant replaces",
        "problem: SFDOORS.DAT: line 16 is not a number: the door's file has "
        "34 lines or more, the time in seconds on line 16; a grant would "
        "replace something else",
        "result: 1 problem found"},
       kServedWithTime,
       1,
       0,
       true},
      {"a directory in the plain bulletin's place",
       [](const TempDir& dir) { dir.MakeDir("display/sfbday.BBS"); },
       false,
       {"problem: sfbday.BBS: found as $/display/sfbday.BBS, which the door "
        "may not replace: a served run ends with a run-time error",
        "result: 1 problem found"},
       // The colour bulletin goes first and is written.
       "a run now: ends with Runtime error 005 at 0210:0001 (DOS error 5, "
       "access denied), the time granted and the entry logged taken back: "
       "the caller is served on a later call",
       1,
       5,
       true},
      {"a natalbox.cfg with LF line ends",
       [](const TempDir& dir) {
         Replace(dir, "door/natalbox.cfg",
                 Lf({dir.Path("work"), dir.Path("display"), "45", "Y", "10"})
                     .c_str());
       },
       false,
       {"problem: natalbox.cfg: its lines end in LF alone, and a line ends "
        "only at a CR: the door reads the file as one line, line 1 (its "
        "first 255 bytes), and lines 2 to 5 as empty; the door needs CR LF "
        "line ends",
        "/work<0A>/"},
       "a run now: ends with Runtime error 003 at 0220:0001 (DOS error 3, "
       "path not found), the caller not served",
       1,
       3,
       false},
      {"new files a killed run left",
       [](const TempDir& dir) {
         // The names reported as left over have six characters after ".natalbox-", as in "AbC123";
         // "short" has five. The files are made before the snapshot, and neither the check nor the
         // run may remove them.
         dir.Write("door/.natalbox-AbC123", "a list half written");
         // The escape \x7F ends here because "y" is no hex digit. A letter from a to f or a digit
         // in its place would be read as part of the escape.
         dir.Write("node1/.natalbox-x\x7Fyz12", "");
         dir.Write("display/.natalbox-short", "");  // not the door's name
       },
       false,
       {"note: left over: $/door/.natalbox-AbC123, ",
        " old: the new file of a run that was killed while it wrote; no run "
        "removes it, and it may be deleted",
        "note: left over: $/node1/.natalbox-x<7F>yz12, ",
        "result: no problem found"},
       kServedWithTime,
       0,
       0,
       true},
      {"a name with a DEL byte",
       [](const TempDir& dir) {
         std::vector<std::string> lines = CallerDoorSys("06-15-70");
         // DEL is outside what PlainAscii lets through, so the report must show it as <7F>. The
         // run keeps the byte in the name, and the name in natalbox.dat is compared with it.
         lines[9] = "John\x7FSmith";
         Replace(dir, "node1/DOOR.SYS", CrLf(lines).c_str());
       },
       false,
       {"caller: name \"John<7F>Smith\" (DOOR.SYS line 10)"},
       kServedWithTime,
       0,
       0,
       true},
      {"no CALLERS.LOG, logging off",
       [](const TempDir& dir) {
         ASSERT_EQ(remove(dir.Path("work/CALLERS.LOG").c_str()), 0);
         // 600 minutes would be 36000 seconds, more than 32767, so the grant is held there while
         // the bulletins still announce "600". Logging is set to "N", which makes the log removed
         // above a remark and not a problem.
         Replace(dir, "door/natalbox.cfg",
                 CrLf({dir.Path("work"), dir.Path("display"), "600", "N", "10"})
                     .c_str());
       },
       false,
       {"setting C, extra minutes: \"600\": 600 minutes, 32767 seconds "
        "granted (held at the end of the 16-bit range)",
        "setting D, logging: \"N\": off, no entry in CALLERS.LOG",
        "CALLERS.LOG not found (DOS error 2, file not found)",
        "; not used while logging is off", "result: no problem found"},
       "a run now: the caller's birthday (Monday June 15, 2026, month and day "
       "06-15): served, 32767 seconds into SFDOORS.DAT line 16, the bulletins "
       "announcing \"600\" minutes, no CALLERS.LOG entry (logging is off), "
       "the name put first in natalbox.dat",
       0,
       0,
       true},
      {"a caller served today",
       [](const TempDir& dir) {
         // The first line equals today's date and the second is the caller, so the run finds the
         // name already served and gives nothing.
         dir.Write("door/natalbox.dat", CrLf({kToday, "John Smith", "Not Used",
                                              "0", "0", "0", "0"}));
       },
       false,
       {"natalbox.dat: found as /",
        "dated \"Monday June 15, 2026\" (today), 1 name",
        "result: no problem found"},
       "a run now: the caller's birthday (Monday June 15, 2026, month and day "
       "06-15), already served today: nothing is given",
       0,
       0,
       false},
      {"a caller served yesterday",
       [](const TempDir& dir) {
         // The same name under another date. The date decides before the name does, so the old
         // list is dropped and the caller is served.
         dir.Write("door/natalbox.dat",
                   CrLf({"Sunday June 14, 2026", "John Smith", "Not Used", "0",
                         "0", "0", "0"}));
       },
       false,
       {"dated \"Sunday June 14, 2026\" (another day: a run starts anew), 1 "
        "name",
        "result: no problem found"},
       kServedWithTime,
       0,
       0,
       true},
      {"no SFDOORS.DAT",
       [](const TempDir& dir) {
         // The check exits with 1 here while the run exits with 0, since a run that ends on one of
         // the screens does not report failure through its status.
         ASSERT_EQ(remove(dir.Path("node1/SFDOORS.DAT").c_str()), 0);
       },
       false,
       {"problem: SFDOORS.DAT: not found (DOS error 2, file not found), "
        "looked for as /",
        "result: 1 problem found"},
       "a run now: the screen \"SFDOORS.DAT Was Not Found\", serving no one",
       1,
       0,
       false},
      {"no natalbox.cfg",
       [](const TempDir& dir) {
         ASSERT_EQ(remove(dir.Path("door/natalbox.cfg").c_str()), 0);
       },
       false,
       {"problem: natalbox.cfg: not found (DOS error 2, file not found)",
        "result: 1 problem found"},
       "a run now: the screen \"NATALBOX.CFG was not found!\", serving no one",
       1,
       0,
       false},
  };
  // ExpectSetup makes a new TempDir for a case, so the cases do not depend on their order. The
  // lines it returns are not needed here.
  for (const SetupCase& c : cases) ExpectSetup(c);
}

// The whole report, line for line, for the setups a sysop meets first:
// every word a sysop acts on is pinned, "$" standing for the tree.
TEST(SetupCheckTest, ReportsTheSetupsThatMatterLineForLine) {
  // The lists below are the parts that several reports share. They follow the order in which the
  // check prints, so moving a line in the program's output means moving it here as well.
  const std::vector<std::string> head = {
      "natalbox /T: the setup as a door run finds it; nothing is written, "
      "created, renamed or locked",
      "today: Monday June 15, 2026",
      "config: natalbox.cfg found as $/door/natalbox.cfg"};
  // Right for the default natalbox.cfg alone; the case that replaces that file writes out its own
  // setting lines.
  const std::vector<std::string> settings = {
      "setting A, work path: \"$/work\"",
      "setting B, display path: \"$/display\"",
      "setting C, extra minutes: \"30\": 30 minutes, 1800 seconds granted",
      "setting D, logging: \"Y\": on, an entry in CALLERS.LOG for each gift "
      "of time",
      "setting E, minimum level: \"10\": callers of level 10 or more get the "
      "extra time"};
  const std::vector<std::string> door_and_caller = {
      "door directory: $/door: the door may take its lock and rewrite "
      "natalbox.dat there",
      "natalbox.dat: not found (DOS error 2, file not found), looked for as "
      "$/door/natalbox.dat: a run creates it",
      "DOOR.SYS: found as $/node1/DOOR.SYS",
      "SFDOORS.DAT: found as $/node1/SFDOORS.DAT",
      "caller: name \"John Smith\" (DOOR.SYS line 10), level \"20\" (line "
      "15), birth date \"06-15-70\" (line 32)",
      "caller: name \"John Smith\" (SFDOORS.DAT line 2, written into "
      "CALLERS.LOG)",
      "SFDOORS.DAT: 34 lines, line 16 \"3600\", which a grant replaces"};
  // Puts the parts one after another in the given order. A case can mix the shared lists with
  // lines of its own in braces.
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const struct {
    const char* what;
    void (*spoil)(const TempDir& dir);
    // Must be complete and end with the forecast and then the result line, because the loop below
    // takes the expected status from the last entry and the forecast from the one before it.
    std::vector<std::string> report;
  } cases[] = {
      {"a healthy tree", [](const TempDir&) {},
       join({head,
             settings,
             {"work directory: $/work is a directory",
              "CALLERS.LOG: found as $/work/CALLERS.LOG, the door may append "
              "to it",
              "display directory: $/display is a directory, and the door may "
              "create and replace files in it"},
             door_and_caller,
             {"caller: level 20 reaches the minimum 10: the caller gets the "
              "time",
              kServedWithTime, "result: no problem found"}})},
      {"the editor's defaults, untouched",
       [](const TempDir& dir) {
         // The two drive-letter paths appear as $/door/C:/SF/WORK and $/door/C:/SF/DISPLAY:
         // backslashes become slashes, and the "C:" is an ordinary name below the door directory.
         Replace(dir, "door/natalbox.cfg",
                 "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n");
       },
       join({head,
             {"setting A, work path: \"C:\\SF\\WORK\"",
              "setting B, display path: \"C:\\SF\\DISPLAY\"",
              "setting C, extra minutes: \"30\": 30 minutes, 1800 seconds "
              "granted",
              "setting D, logging: \"Y\": on, an entry in CALLERS.LOG for each "
              "gift of time",
              "setting E, minimum level: \"5\": callers of level 5 or more get "
              "the extra time",
              "note: the work path \"C:\\SF\\WORK\" begins with a drive "
              "letter, which the door does not interpret: it names "
              "$/door/C:/SF/WORK on this system",
              "problem: work directory: not found (DOS error 3, path not "
              "found), looked for as $/door/C:/SF/WORK: no CALLERS.LOG entry "
              "will be written",
              "note: the display path \"C:\\SF\\DISPLAY\" begins with a drive "
              "letter, which the door does not interpret: it names "
              "$/door/C:/SF/DISPLAY on this system",
              "problem: display directory: not found (DOS error 3, path not "
              "found), looked for as $/door/C:/SF/DISPLAY: a served run ends "
              "with a run-time error"},
             door_and_caller,
             {"caller: level 20 reaches the minimum 5: the caller gets the "
              "time",
              "a run now: ends with Runtime error 003 at 0220:0001 (DOS error "
              "3, path not found), the caller not served",
              "result: 2 problems found"}})},
      {"no CALLERS.LOG, a display bulletin in the way",
       [](const TempDir& dir) {
         ASSERT_EQ(remove(dir.Path("work/CALLERS.LOG").c_str()), 0);
         // The colour bulletin is written first, so the directory in its place stops the run
         // before the plain bulletin. The time already granted is taken back, which
         // ExpectRunAsForecast verifies on SFDOORS.DAT.
         dir.MakeDir("display/sfbday.clr");
       },
       join({head,
             settings,
             {"work directory: $/work is a directory",
              "problem: work directory: CALLERS.LOG not found (DOS error 2, "
              "file not found), looked for as $/work/callers.log; the door "
              "never creates it: no CALLERS.LOG entry will be written",
              "display directory: $/display is a directory, and the door may "
              "create and replace files in it",
              "problem: sfbday.clr: found as $/display/sfbday.clr, which the "
              "door may not replace: a served run ends with a run-time error"},
             door_and_caller,
             {"caller: level 20 reaches the minimum 10: the caller gets the "
              "time",
              "a run now: ends with Runtime error 005 at 0220:0001 (DOS error "
              "5, access denied), the time granted and the entry logged taken "
              "back: the caller is served on a later call",
              "result: 2 problems found"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, {});
    c.spoil(dir);
    const PlainRun check = Check(dir, {"/T", dir.Path("node1")});
    std::vector<std::string> lines = Lines(check.out);
    for (std::string& line : lines) {
      // Replaces each occurrence in the line, since a line may name the tree twice. The loop ends
      // because "$" cannot bring the path back.
      for (size_t at; (at = line.find(dir.path())) != std::string::npos;)
        line.replace(at, dir.path().size(), "$");
    }
    // Compares order and number of lines too, so an extra or missing line fails.
    EXPECT_THAT(lines, ElementsAreArray(c.report));
    EXPECT_EQ(check.status,
              c.report.back() == "result: no problem found" ? 0 : 1);
    // Taken after the check, so that the comparison below covers the run alone.
    const Tree before = e2e::Snapshot(dir);
    const PlainRun run = RunWithoutTerminal(
        {.args = {dir.Path("node1")}, .cwd = dir.Path("door")}, std::nullopt);
    // The forecast is the next to last line, right before "result: ".
    ExpectRunAsForecast(lines[lines.size() - 2], run, dir, before);
  }
}

// Trees the check's own rules generate: each line of the drop files and
// the settings with a line feed inside, its CR lost, or its CR LF turned
// LF CR. Whatever the check says, the door run on the tree does it.
TEST(SetupCheckTest, LineEndsOfEveryLineNeverContradictTheRun) {
  struct File {
    const char* path;
    // Takes the tree because the lines of natalbox.cfg hold that tree's own paths; the two drop
    // files ignore it.
    std::vector<std::string> (*lines)(const TempDir& dir);
  };
  const File files[] = {
      {"node1/DOOR.SYS",
       [](const TempDir&) { return CallerDoorSys("06-15-70"); }},
      {"node1/SFDOORS.DAT", [](const TempDir&) { return SfDoors(); }},
      {"door/natalbox.cfg",
       [](const TempDir& dir) {
         return std::vector<std::string>{dir.Path("work"), dir.Path("display"),
                                         "30", "Y", "10"};
       }},
  };
  // Line `n` (from 0) with an LF inside, its CR lost, or its end LF CR.
  const auto mutated = [](const std::vector<std::string>& lines, size_t n,
                          int mutation) {
    std::string bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string line = lines[i];
      const char* end = "\r\n";
      // For "20" this gives "2\n0". An empty line becomes a lone line feed, so empty lines are
      // tested as well.
      if (i == n && mutation == 0) line.insert(line.size() / 2, "\n");
      // Without its CR the line runs into the next one, and the lines after it are read one number
      // early.
      if (i == n && mutation == 1) end = "\n";
      // The count of lines stays the same, but the line now ends in a line feed as the door reads
      // it.
      if (i == n && mutation == 2) end = "\n\r";
      bytes += line + end;
    }
    return bytes;
  };
  int trees = 0;
  for (const File& file : files) {
    for (int mutation = 0; mutation < 3; ++mutation) {
      // There is no bound in the loop because the number of lines is known after the tree exists.
      // The break below ends it, at the cost of one more tree that is laid out and not used.
      for (size_t n = 0;; ++n) {
        TempDir tree;
        LayOut(tree, {});
        const std::vector<std::string> lines = file.lines(tree);
        if (n == lines.size()) break;
        SCOPED_TRACE(std::string(file.path) + " line " + std::to_string(n + 1) +
                     ", mutation " + std::to_string(mutation));
        Replace(tree, file.path, mutated(lines, n, mutation).c_str());
        const PlainRun check = Check(tree, {"/T", tree.Path("node1")});
        SCOPED_TRACE(check.out);
        const std::vector<std::string> report = Lines(check.out);
        const auto problems = std::count_if(
            report.begin(), report.end(),
            [](const std::string& l) { return l.starts_with("problem: "); });
        // No table of expected results here: the status must follow from the report's own problem
        // lines, and the run must follow from its forecast.
        EXPECT_EQ(check.status, problems != 0 ? 1 : 0);
        const auto run_now = std::find_if(
            report.begin(), report.end(), [](const std::string& l) {
              return l.find("a run now: ") != std::string::npos;
            });
        // An ASSERT because the forecast is dereferenced below. It ends the whole test, so the
        // remaining trees are not tried after such a failure.
        ASSERT_NE(run_now, report.end());
        const Tree before = e2e::Snapshot(tree);
        const PlainRun run = RunWithoutTerminal(
            {.args = {tree.Path("node1")}, .cwd = tree.Path("door")},
            std::nullopt);
        ExpectRunAsForecast(*run_now, run, tree, before);
        // Counted so that the expectation at the end proves the loops went through each line of
        // the three files, and did not stop early on an empty list.
        ++trees;
      }
    }
  }
  // Every line of each file, each of the three ways.
  EXPECT_EQ(trees, 3 * static_cast<int>(CallerDoorSys("06-15-70").size() +
                                        SfDoors().size() + 5));
}

// A drop-file directory too long to join: the check says so and foretells
// the run's own error, not a run that found the files.
TEST(SetupCheckTest, ADropDirectoryTooLongToJoinForetellsTheRunsError) {
  TempDir dir;
  LayOut(dir, {});
  // 250 bytes: an argument, whole, that the names pass 255 with.
  const std::string node = dir.Path("node1") + "/";
  // The argument is within 255 characters by itself, but a slash and "DOOR.SYS" add 9 and make
  // 259. The temporary tree's path must stay below 250 bytes, or the unsigned subtraction wraps
  // around.
  const std::string drop = node + std::string(250 - node.size(), 'd');
  const PlainRun check = Check(dir, {"/T", drop});
  EXPECT_EQ(check.status, 1);
  const std::vector<std::string> lines = Lines(check.out);
  EXPECT_THAT(lines, Contains("problem: DOOR.SYS: \"" + drop +
                              "\" and DOOR.SYS cannot be joined (more than "
                              "255 characters, or a byte 0): a run that needs "
                              "the file ends with Runtime error 003"));
  constexpr const char* kRunNow =
      "a run now: ends with Runtime error 003 at 0121:0001 (DOS error 3, path "
      "not found), the caller not served";
  EXPECT_THAT(lines, Contains(kRunNow));
  // No drop file can be read through such a path, so the check must print nothing about a caller,
  // even though node1 holds complete files.
  EXPECT_THAT(lines, Not(Contains(HasSubstr("caller: "))));
  const Tree before = e2e::Snapshot(dir);
  const PlainRun run = RunWithoutTerminal(
      {.args = {drop}, .cwd = dir.Path("door")}, std::nullopt);
  ExpectRunAsForecast(kRunNow, run, dir, before);
}

// Modes bind an ordinary user only.
TEST(SetupCheckTest, FindsWhatTheDoorsUserMayNotDo) {
  // Both cases below depend on directory modes. 0555 lets the display directory be listed and
  // entered but not written to. 0311 lets the door directory's owner enter it and create files
  // there but not open it for reading.
  SKIP_UNLESS_USER_RUN();
  // The run grants the time, then fails at the first bulletin.
  ExpectSetup({"an unwritable display directory, as an ordinary user",
               [](const TempDir& dir) { dir.SetMode("display", 0555); },
               true,
               {"problem: display directory: /",
                "is a directory, but the door may not create files in it",
                "result: 1 problem found"},
               "a run now: ends with Runtime error 005 at 0220:0001 (DOS error "
               "5, access denied), the time granted and the entry logged "
               "taken back: the caller is served on a later call",
               1,
               5,
               false});
  // The lock is taken by opening the directory, which needs it readable;
  // the door's files are still found by their names.
  const std::vector<std::string> lines = ExpectSetup(
      {"a door directory the door may not list, as an ordinary user",
       [](const TempDir& dir) { dir.SetMode("door", 0311); },
       true,
       {"problem: door directory: the door may not take its lock in /",
        "result: 1 problem found"},
       "a run now: ends with Runtime error 005 at 0135:0008 (DOS error "
       "5, access denied), the caller not served",
       1,
       5,
       false});
  // One lock line, and no other saying the opposite.
  EXPECT_THAT(lines, Not(Contains(HasSubstr("may take its lock"))));
}

// The answers are text to read or keep: on a terminal too, nothing but the
// text reaches it, and no file is touched.
TEST(TextCommandTest, WriteTheirTextAloneOnATerminal) {
  // One tree serves the four commands, since none of them may change it; the snapshots in the loop
  // prove that.
  TempDir dir;
  LayOut(dir, {});
  const struct {
    std::vector<std::string> args;
    // The start of the output is enough here; the whole texts are pinned in the other tests. The
    // first case also shows that "/t" in lower case and a surplus argument still give the check.
    const char* first_line;
    int status;
  } cases[] = {
      {{"/t", dir.Path("node1"), "extra"}, "natalbox /T: ", 0},
      {{"--help"}, "Usage: natalbox DROPDIR ", 0},
      {{"/?"}, "Usage: natalbox DROPDIR ", 0},
      {{"--version"}, "natalbox " NATALBOX_VERSION, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Tree before = e2e::Snapshot(dir);
    Terminal term({.args = c.args, .cwd = dir.Path("door")});
    EXPECT_EQ(term.WaitExit(), c.status);
    const std::string& output = term.Output();
    EXPECT_TRUE(output.starts_with(c.first_line)) << output;
    // The terminal turns each line feed into CR LF; no escape sequence, no
    // bell, nothing drawn.
    std::string expected_bytes;
    // Dropping the CRs undoes the terminal's CR LF, so PlainAscii can judge the rest. An escape
    // sequence or a bell would leave a byte below 32 and fail.
    for (char ch : output) {
      if (ch != '\r') expected_bytes += ch;
    }
    EXPECT_TRUE(PlainAscii(expected_bytes)) << output;
    EXPECT_THAT(ChangedPaths(before, e2e::Snapshot(dir)), ElementsAre());
  }
}

TEST(TextCommandTest, HelpNamesTheFormsOfTheCommandLineAndTheManual) {
  TempDir dir;
  // An empty directory, with no settings and no drop files: the help and the version must not
  // depend on a setup.
  dir.MakeDir("door");
  const PlainRun help = Check(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  // Word for word: a sysop reads the forms and where the manual lies here.
  EXPECT_EQ(help.out,
            "Usage: natalbox DROPDIR      the door run for the caller whose "
            "DOOR.SYS and\n"
            "                             SFDOORS.DAT are in DROPDIR\n"
            "       natalbox /C           edit the settings in natalbox.cfg in "
            "the\n"
            "                             current directory\n"
            "       natalbox /T [DROPDIR] check the setup, and the drop files "
            "in DROPDIR,\n"
            "                             changing nothing; status 1 on a "
            "problem\n"
            "       natalbox --help, -h, /?  this text\n"
            "       natalbox --version, -V   the version\n"
            "The manual: man natalbox, and NATALBOX.DOC in share/doc/natalbox "
            "under\n"
            "the install prefix (/usr for the Debian package).\n");
  for (const char* same : {"/?", "-h"}) {
    EXPECT_EQ(Check(dir, {same}).out, help.out) << same;
  }
  for (const char* spelling : {"--version", "-V"}) {
    const PlainRun version = Check(dir, {spelling});
    EXPECT_EQ(version.status, 0);
    // The macro has to be a string literal, because it is joined with its neighbours when the test
    // is compiled.
    EXPECT_EQ(version.out, "natalbox " NATALBOX_VERSION "\n") << spelling;
  }
  // Only these spellings: anything else is still a drop-file directory.
  for (const char* other : {"--HELP", "-H", "-v", "--Version", "/CFG"}) {
    // These are taken as directories that do not exist, so the run ends on the screen for a
    // missing file, with status 0 and its message on standard error. "/CFG" shows that "/C" is not
    // matched as a prefix.
    const PlainRun run = Check(dir, {other});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, Not(HasSubstr("Usage"))) << other;
  }
}

// A DOS BBS under an emulator passes its own paths; a "C:" link in the
// door's directory to what the emulator shows as drive C takes them, and
// the editor's defaults, where the BBS has its files.
TEST(DriveLinkTest, ServesACallerThroughTheDosPathsOfTheBbs) {
  TempDir dir;
  // The files have lower-case names while the settings and the argument use upper case, so the
  // test covers matching without regard to case through the link as well.
  dir.Write("dos/sf/node1/door.sys", CrLf(CallerDoorSys("06-15-70")));
  dir.Write("dos/sf/node1/sfdoors.dat", CrLf(SfDoors()));
  // The log must exist beforehand, since the door appends to it but does not create it.
  dir.Write("dos/sf/work/callers.log", "   earlier caller\r\n");
  dir.MakeDir("dos/sf/display");
  dir.MakeDir("door");
  // Backslashes become slashes, so C:\SF\NODE1 is looked up as door/C:/SF/NODE1 and the link leads
  // to dos/sf/node1. The link's name has to be exactly the drive letter and the colon.
  ASSERT_EQ(symlink(dir.Path("dos").c_str(), dir.Path("door/C:").c_str()), 0);
  {
    Terminal editor({.args = {"/C"}, .cwd = dir.Path("door")});
    ASSERT_TRUE(editor.WaitForText("Natalbox v2.50 (Spitfire)"));
    ASSERT_TRUE(editor.Settle());
    // Escape alone ends the editor, with nothing typed into a field, so the file compared next
    // holds the editor's defaults.
    editor.Type("\x1b");
    EXPECT_EQ(editor.WaitExit(), 0);
  }
  // An ASSERT, because the rest of the test relies on these values: the two paths fit the
  // directories made above, 30 minutes give 1800 seconds, and the caller's level of 20 reaches the
  // minimum of 5. The file's extension is in capitals, and the runs below find it all the same.
  ASSERT_EQ(dir.Read("door/natalbox.CFG"),
            "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n");

  const PlainRun check = Check(dir, {"/T", "C:\\SF\\NODE1"});
  EXPECT_EQ(check.status, 0) << check.out;
  // The path is printed with the names as they are on disk, "sf/node1", and the link itself stays
  // visible as "C:". A drive letter that leads somewhere is a note, so the status above is 0.
  EXPECT_THAT(check.out,
              HasSubstr("note: the drop-file directory \"C:\\SF\\NODE1\" "
                        "begins with a drive letter, which the door does not "
                        "interpret: it names " +
                        dir.Path("door/C:/sf/node1") + " on this system"));
  EXPECT_THAT(check.out, HasSubstr("DOOR.SYS: found as " +
                                   dir.Path("door/C:/sf/node1/door.sys")));

  const Tree before = e2e::Snapshot(dir);
  Terminal door({.args = {"C:\\SF\\NODE1"}, .cwd = dir.Path("door")});
  EXPECT_EQ(door.WaitExit(), 0);
  EXPECT_EQ(door.Screen().Row(13), "  ■ Users Birthday Is Today!");
  // The changes appear under dos/ and not under door/C:, and the files keep their lower-case
  // names: they are rewritten in place, with no second file in capitals beside them. ElementsAre
  // also fixes the order of the list.
  EXPECT_THAT(
      ChangedPaths(before, e2e::Snapshot(dir)),
      ElementsAre("door/natalbox.dat", "dos/sf/display/sfbday.BBS",
                  "dos/sf/display/sfbday.clr", "dos/sf/node1/sfdoors.dat",
                  "dos/sf/work/callers.log"));
  std::vector<std::string> granted = SfDoors();
  granted[15] = "1800";
  EXPECT_EQ(dir.Read("dos/sf/node1/sfdoors.dat"), CrLf(granted));
  EXPECT_THAT(dir.Read("dos/sf/work/callers.log"),
              HasSubstr("        John Smith Received a Gift!\r\n"));
  EXPECT_THAT(dir.Read("dos/sf/display/sfbday.BBS"),
              HasSubstr("We hope you enjoy an extra 30 minutes!"));
  EXPECT_THAT(dir.Read("door/natalbox.dat"), HasSubstr("John Smith\r\n"));
  // The link must still be a link after the run, not a directory or file put in its place.
  EXPECT_EQ(e2e::Snapshot(dir).at("door/C:").kind, 'l');
}

}  // namespace
}  // namespace e2e
