// "/T" with every file operation it makes failing in turn: it asks for no
// change at all, reports a failed lookup as a finding with its code, and a
// failure while reading as the program's runtime error.
#include "program/setup_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/host_file_system.h"
#include "program/program.h"
#include "testing/crlf.h"
#include "testing/fake_console.h"
#include "testing/faulty_file_system.h"
#include "testing/forwarding_file_system.h"
#include "testing/served_tree.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

// Fixed so that no run depends on the real clock. The day is Monday, June 15, 2026, the heading
// LayTree gives the list, and its month and day match the birth date 06-15-80, so the caller laid
// out there has a birthday today.
Date Birthday() { return Date{2026, 6, 15, 1}; }

// The tree a run succeeds on: the tests below either fail one operation on it or spoil one thing
// in it, so a change here shifts the expected findings of nearly all of them.
void LayTree(const TempDir& dir) {
  LayOut(dir, {.node = "node",
               .name = "Jane Doe",
               .birth = "06-15-80",
               .log = "earlier entries\r\n",
               .plain = "an older bulletin",
               .list = CrLf({"Monday June 15, 2026", "Someone", "Not Used", "0",
                             "0", "0", "0"})});
}

// `text` with each host path under the tree, a "$/a/b" no quote opens,
// spelt with this system's separator.
std::string HostSpelt(std::string text) {
  // The inner loop moves `at` on through one path, up to a space, comma, colon or the end, so the
  // next search starts behind it. A path just after a quote is text as it stands in natalbox.cfg,
  // such as "$/disp<0A>lay", and keeps its slashes. Where the separator is "/" the text comes back
  // unchanged.
  for (size_t at = 0; (at = text.find("$/", at)) != std::string::npos; ++at) {
    if (at > 0 && text[at - 1] == '"') continue;
    for (; at < text.size() &&
           std::string_view(" ,:").find(text[at]) == std::string_view::npos;
         ++at) {
      if (text[at] == '/') text[at] = kHostSeparator;
    }
  }
  return text;
}

// The lines of a report that start "problem: ".
int ProblemLines(const std::string& report) {
  // A first line has no newline before it, so it is counted here and the loop counts the rest:
  // "problem: a\nnote: b\nproblem: c\n" gives 1 + 1 = 2.
  int lines = report.starts_with("problem: ");
  for (size_t at = 0;
       (at = report.find("\nproblem: ", at)) != std::string::npos; ++at)
    ++lines;
  return lines;
}

// The number the result line gives; -100 with no result line.
int CountedProblems(const std::string& report) {
  if (report.find("\nresult: no problem found\n") != std::string::npos)
    return 0;
  // The text searched for is 9 characters long, so the number starts at `at + 9`: "\nresult: 3
  // problems found" gives 3. No count of lines can equal -100, so a report that stops before its
  // result line fails the comparison with ProblemLines.
  const size_t at = report.find("\nresult: ");
  return at == std::string::npos ? -100 : std::stoi(report.substr(at + 9));
}

// What one run of the program left behind. Entry n - 1 of `journal` is the file operation that a
// run with `fail_at` n makes fail, which is how the test ties a failure to its step.
struct Outcome {
  int status;
  std::vector<std::string> journal;
  std::string output;
};

// Runs the program itself, not just CheckSetup, so that a runtime error is turned into its message
// and exit status as in a real run. `fail_at` counts file operations from 1, and 0 lets them all
// succeed.
Outcome Check(const TempDir& dir, int fail_at, int code) {
  HostFileSystem disk;
  FaultyFileSystem faulty(disk, fail_at, code);
  FakeConsoleHost silent;
  // Built from the tree's full path, so it still names the node directory once the working
  // directory is the door's.
  const std::string drop = dir.path() + "/node";
  const char* argv[] = {"natalbox", "/T", drop.c_str()};
  Outcome outcome;
  // The door's directory is the working directory for the length of this call, since natalbox.cfg
  // and natalbox.dat are looked for there.
  InDirectory door(dir.path() + "/door");
  StdOutBytes out;
  outcome.status = RunProgram(Platform{faulty, silent, Birthday, out},
                              CommandLine{3, argv}, false);
  outcome.output = out.bytes;
  outcome.journal = faulty.journal();
  return outcome;
}

// A clean run first gives the list of operations; then each of them fails in a run of its own,
// once per code, and the kind of step decides what the report must say. This works because a check
// changes nothing: each run starts from the same tree and makes the same steps up to the one that
// fails.
TEST(SetupCheckFaultsTest, EachFailureIsAFindingOrTheRuntimeError) {
  TempDir dir;
  LayTree(dir);
  // Taken before the first run and compared after the last, so a change made by any of the runs in
  // between shows.
  const std::string before = dir.List("door") + dir.List("node") +
                             dir.List("work") + dir.List("display");
  const Outcome clean = Check(dir, 0, 0);
  // Fatal, because the journal of a run that went wrong would be no list to fail step by step.
  ASSERT_EQ(clean.status, 0) << clean.output;
  // A list of what is allowed, not of what is forbidden, so an operation of a new kind that
  // changes the disk fails here without being named.
  for (const std::string& step : clean.journal) {
    // Searches, lookups and reads only.
    EXPECT_TRUE(step.starts_with("exists ") || step.starts_with("inspect ") ||
                step.starts_with("find-leftovers ") ||
                step.starts_with("open-read ") || step == "read" ||
                step == "close")
        << step;
  }
  // Paths that begin with a drive letter, each looked up for its note.
  std::set<std::string> noted;
  // On a system with drive letters the tree's own paths begin with one, so each gets a note and a
  // lookup made for that note alone. Elsewhere the set stays empty and the branch that asks it is
  // not taken.
  if (kHostDriveLetters)
    noted = {dir.Path("work"), dir.Path("display"), dir.Path("node")};
  // One code of a single digit and one of three, so that the padding to three digits in the
  // runtime error message is tried both ways.
  for (int code : {5, 162}) {
    for (int n = 1; n <= static_cast<int>(clean.journal.size()); ++n) {
      const std::string& step = clean.journal[n - 1];
      SCOPED_TRACE(step + ", code " + std::to_string(code));
      const Outcome failed = Check(dir, n, code);
      const std::string code_text = std::to_string(code);
      // The order of the branches matters: a lookup made for a note is also an "exists" or
      // "inspect" step, and must be taken out before the branch that expects status 1. A step with
      // no space, such as "read", is compared whole, since npos + 1 wraps round to 0.
      if (step.starts_with("find-leftovers ")) {
        // A listing for what a killed run left tells nothing a run needs.
        EXPECT_EQ(failed.status, clean.status);
        EXPECT_NE(failed.output.find(": the listing for files a killed run "
                                     "left failed with DOS error " +
                                     code_text),
                  std::string::npos)
            << failed.output;
      } else if (noted.contains(step.substr(step.find(' ') + 1))) {
        // The note's own lookup: told, and the findings of the run stand.
        EXPECT_EQ(failed.status, clean.status);
        EXPECT_NE(failed.output.find(
                      "of this system: the lookup failed with DOS error " +
                      code_text),
                  std::string::npos)
            << failed.output;
        // The count must agree with the lines even here, where the failure is told inside a note
        // and adds no problem.
        EXPECT_EQ(CountedProblems(failed.output), ProblemLines(failed.output))
            << failed.output;
      } else if (step.starts_with("exists ") || step.starts_with("inspect ")) {
        // Unlike a failed read, a failed lookup does not stop the check: it becomes a problem, and
        // a problem makes the status 1 whatever the code was.
        EXPECT_EQ(failed.status, 1);
        // Named as a failed lookup, where the check makes it, or as the end
        // it gives the run, where only the run's own check makes it.
        EXPECT_TRUE(failed.output.find("the lookup failed with DOS error " +
                                       code_text) != std::string::npos ||
                    failed.output.find("problem: a run now: ends with Runtime "
                                       "error ") != std::string::npos)
            << failed.output;
        // Asked for apart from the two wordings above, since the second of them does not include
        // the code.
        EXPECT_NE(failed.output.find("DOS error " + code_text),
                  std::string::npos)
            << failed.output;
        // The check went on to its end, the run's forecast and all.
        EXPECT_EQ(CountedProblems(failed.output), ProblemLines(failed.output))
            << failed.output;
        // A lookup that failed is never foretold as a run that serves.
        EXPECT_EQ(failed.output.find("): served"), std::string::npos)
            << failed.output;
      } else {
        // What is left is opening, reading and closing, where the failure ends the program with
        // the code as its exit status.
        EXPECT_EQ(failed.status, code);
        // The message pads the code with zeros to three digits: 5 gives two zeros and "005", 162
        // gives none and "162".
        EXPECT_NE(failed.output.find("Runtime error " +
                                     std::string(3 - code_text.size(), '0') +
                                     code_text + " at "),
                  std::string::npos)
            << failed.output;
      }
    }
  }
  EXPECT_EQ(dir.List("door") + dir.List("node") + dir.List("work") +
                dir.List("display"),
            before);
  // The bulletin LayTree laid, read back to see that its content is untouched, not only its entry
  // in the listing.
  EXPECT_EQ(dir.Read("display/sfbday.BBS"), "an older bulletin");
}

// A new file a killed run left, aged as the host tells: in the largest unit
// that gives at least two of it.
TEST(SetupCheckLeftoverTest, NamesEachWithItsAge) {
  // Leaves every operation but the search for leftovers to the disk, so the age is set exactly and
  // no file has to be aged.
  class Aged : public ForwardingFileSystem {
   public:
    Aged(FileSystem& inner, long long age)
        : ForwardingFileSystem(inner), age_(age) {}
    // Gives one leftover whatever the directory, and 0 for success. The room the caller offers is
    // not looked at, so it must hold at least one entry.
    int FindLeftovers(std::string_view, LeftoverFile* found, int,
                      int* count) override {
      snprintf(found[0].name, sizeof found[0].name, ".natalbox-AbC123");
      found[0].age_seconds = age_;
      *count = 1;
      return 0;
    }

   private:
    long long age_;
  };
  // The values stand on both sides of each change of unit, and the number is rounded down: 119
  // seconds stay seconds while 120 are 2 minutes, 7199 / 60 gives 119 minutes, and 172799 / 3600
  // gives 47 hours, one second short of 2 days.
  const struct {
    long long age;
    const char* shown;
  } cases[] = {{0, "0 seconds"},   {119, "119 seconds"},
               {120, "2 minutes"}, {7199, "119 minutes"},
               {7200, "2 hours"},  {172799, "47 hours"},
               {172800, "2 days"}, {86400 * 400, "400 days"}};
  // An empty directory serves all the cases. With no setup in it the report holds other findings
  // too, so only the one note is looked for and the status is left alone.
  TempDir dir;
  InDirectory door(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    HostFileSystem disk;
    Aged fs(disk, c.age);
    FakeConsole console;
    StdOutBytes sink;
    StdOutput out{console.console, sink, false};
    CheckSetup(fs, Birthday(), nullptr, out);
    EXPECT_NE(sink.bytes.find("\nnote: left over: " + dir.path() +
                              kHostSeparator + ".natalbox-AbC123, " + c.shown +
                              " old: the new file of a run that was killed "
                              "while it wrote; no run removes it, and it may "
                              "be deleted\n"),
              std::string::npos)
        << sink.bytes;
  }
}

// Says of the entries whose host path ends in `suffix`, "/" its separator,
// that the door may not write or replace them, nor read them unless
// `readable`; fails the lookups of the entry named `failing` with access
// denied.
class Denying : public ForwardingFileSystem {
 public:
  // An empty `suffix` denies nothing and an empty `failing` fails nothing, so a case can use
  // either alone. Only the answers of Exists and Inspect change: the files keep their rights on
  // disk, and opens and reads go through as usual.
  Denying(FileSystem& inner, std::string suffix, bool readable,
          std::string failing = "")
      : ForwardingFileSystem(inner),
        suffix_(std::move(suffix)),
        readable_(readable),
        failing_(std::move(failing)) {
    // The suffix is compared with host paths, which use the system's own separator.
    std::replace(suffix_.begin(), suffix_.end(), '/', kHostSeparator);
  }
  int Exists(std::string_view path) override {
    if (Fails(path)) return dos::kAccessDenied;
    return ForwardingFileSystem::Exists(path);
  }
  int Inspect(std::string_view path, EntryInfo* info) override {
    // The disk is asked first, so `info` is filled in even when the lookup is then reported as
    // failed.
    const int code = ForwardingFileSystem::Inspect(path, info);
    if (Fails(path)) return dos::kAccessDenied;
    // A directory's host path, as looked up through its ".", without it.
    std::string_view host = info->host_path;
    if (host.ends_with("/.")) host.remove_suffix(2);
    // Matches the entry itself and not what lies below it: "/door" denies the door directory but
    // leaves "/door/natalbox.dat" as the disk has it.
    if (!suffix_.empty() && host.ends_with(suffix_)) {
      // Rights are only taken away: an entry the disk calls unreadable stays so even when
      // `readable_` is true.
      info->readable = info->readable && readable_;
      info->writable = info->replaceable = false;
    }
    return code;
  }

 private:
  bool Fails(std::string_view path) const {
    // Every string ends with the empty one, so without the first test an empty `failing_` would
    // fail all lookups. The path is compared as the program spelt it, not as the host path that
    // Inspect compares with `suffix_`.
    return !failing_.empty() && path.ends_with(failing_);
  }
  std::string suffix_;
  bool readable_;
  std::string failing_;
};

// /T's report on the tree LayTree lays, changed by `spoil`, through `fs`.
std::string Report(const TempDir& dir, FileSystem& fs) {
  InDirectory door(dir.path() + "/door");
  FakeConsole console;
  StdOutBytes sink;
  StdOutput out{console.console, sink, false};
  // A full path, since the working directory is the door's by now.
  const Str255 drop(dir.Path("node"));
  CheckSetup(fs, Birthday(), &drop, out);
  return sink.bytes;
}

void Configure(const TempDir& dir, const std::string& work,
               const std::string& display) {
  dir.Write("door/natalbox.cfg", CrLf({work, display, "30", "Y", "10"}));
}

// A DOOR.SYS whose first `cr_lines` lines end in CR LF and the rest, past
// the lines the door reads, in LF alone.
std::string MostlyLf(int cr_lines) {
  std::string bytes;
  for (int n = 1; n <= 60; ++n)
    bytes += "line " + std::to_string(n) + (n <= cr_lines ? "\r\n" : "\n");
  return bytes;
}

// Findings a sysop acts on, each line whole ("$" the tree), and what must
// not be said; the forecast line and the count agree with the lines.
TEST(SetupCheckFindingsTest, SayWhatTheRunMeets) {
  // Each case spoils the tree on disk, or has the file system deny rights or fail a lookup, and
  // then lists what the report must and must not say. An empty `denied` or `failing` leaves that
  // means unused.
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and work through `dir` alone.
    // They return void, which the ASSERT macros need.
    void (*spoil)(const TempDir& dir);
    const char* denied;   // an entry the door may not write
    bool readable;        // which it may read
    const char* failing;  // a name whose lookups fail
    std::vector<std::string> lines;
    std::vector<std::string> absent;  // no line holds any of these
  } cases[] = {
      {"natalbox.cfg a directory",
       [](const TempDir& dir) {
         // The file has to go first, as a directory cannot be made under a name that is taken.
         ASSERT_EQ(remove(dir.Path("door/natalbox.cfg").c_str()), 0);
         dir.MakeDir("door/natalbox.cfg");
       },
       "",
       false,
       "",
       {"problem: natalbox.cfg: $/door/natalbox.cfg is no file: every run "
        "ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0310:0001 (DOS error 5, "
        "access denied), the caller not served",
        "result: 1 problem found"},
       {"setting ", "display directory"}},
      {"natalbox.cfg unreadable",
       [](const TempDir&) {},
       "/natalbox.cfg",
       false,
       "",
       {"problem: natalbox.cfg: $/door/natalbox.cfg may not be read: every "
        "run ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0310:0001 (DOS error 5, "
        "access denied), the caller not served",
        "result: 1 problem found"},
       {"setting ", "display directory"}},
      {"an LF inside setting B",
       [](const TempDir& dir) {
         Configure(dir, dir.Path("work"), dir.Path("disp\nlay"));
       },
       "",
       false,
       "",
       {"problem: natalbox.cfg: line 2 holds a line feed that ends no line: "
        "the door reads \"$/disp<0A>lay\" as line 2; were it meant to end a "
        "line, each line after it is read one number early"},
       {"no problem found"}},
      {"a read-only CALLERS.LOG",
       [](const TempDir&) {},
       "/CALLERS.LOG",
       true,
       "",
       {"problem: CALLERS.LOG: found as $/work/CALLERS.LOG, but the door may "
        "not read and write it: a run that grants time ends with a run-time "
        "error",
        "a run now: ends with Runtime error 005 at 0150:0001 (DOS error 5, "
        "access denied), the time granted and the entry logged taken back: "
        "the caller is served on a later call",
        "result: 1 problem found"},
       {"): served"}},
      {"an unwritable display directory, a greeting",
       [](const TempDir& dir) {
         // The same name and birth date at level 1 in place of 20, so the caller falls below the
         // minimum of 10. A greeting logs and grants nothing, so the forecast has nothing to take
         // back, unlike the gift in the next case.
         dir.Write("node/DOOR.SYS",
                   CrLf(CallerDoorSys("Jane Doe", "1", "06-15-80")));
       },
       "/display",
       false,
       "",
       {"problem: display directory: $/display is a directory, but the door "
        "may not create files in it: a served run ends with a run-time error",
        "caller: level 1 is below the minimum 10: a greeting, no time",
        // The plain bulletin is a greeting's first.
        "a run now: ends with Runtime error 005 at 0210:0001 (DOS error 5, "
        "access denied), the caller not served"},
       {}},
      {"an unwritable display directory, the gift",
       [](const TempDir&) {},
       "/display",
       false,
       "",
       {"caller: level 20 reaches the minimum 10: the caller gets the time",
        "a run now: ends with Runtime error 005 at 0220:0001 (DOS error 5, "
        "access denied), the time granted and the entry logged taken back: "
        "the caller is served on a later call"},
       {}},
      {"a failed lookup of natalbox.dat",
       [](const TempDir&) {},
       "",
       false,
       "natalbox.dat",
       {"problem: natalbox.dat: the lookup failed with DOS error 5, access "
        "denied at $/door/natalbox.dat: every run ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0134:0007 (DOS error 5, "
        "access denied), the caller not served"},
       {}},
      {"natalbox.dat not to be replaced",
       [](const TempDir&) {},
       "/natalbox.dat",
       true,
       "",
       {"problem: natalbox.dat: the door may not replace it: a served run "
        "ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0132:0001 (DOS error 5, "
        "access denied), the time granted and the entry logged taken back: "
        "the caller is served on a later call"},
       {}},
      {"SFDOORS.DAT not to be replaced",
       [](const TempDir&) {},
       "/SFDOORS.DAT",
       true,
       "",
       {"problem: SFDOORS.DAT: the door may not replace $/node/SFDOORS.DAT: "
        "a run that grants time ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0141:0001 (DOS error 5, "
        "access denied), the caller not served"},
       {}},
      {"a door directory the door may not write",
       [](const TempDir&) {},
       "/door",
       false,
       "",
       {"problem: door directory: the door may not take its lock in $/door: "
        "every run ends with a run-time error",
        "problem: door directory: the door may not create or replace files "
        "in $/door: a served run ends with a run-time error, and every run "
        "while natalbox.dat is missing",
        "a run now: ends with Runtime error 005 at 0135:0008 (DOS error 5, "
        "access denied), the caller not served"},
       {}},
      {"all three files missing",
       [](const TempDir& dir) {
         // A run stops at the missing DOOR.SYS, so the forecast names that screen alone, while the
         // check goes on and counts all three files.
         for (const char* path :
              {"node/DOOR.SYS", "node/SFDOORS.DAT", "door/natalbox.cfg"})
           ASSERT_EQ(remove(dir.Path(path).c_str()), 0);
       },
       "",
       false,
       "",
       {"a run now: the screen \"DOOR.SYS Was Not Found\", serving no one",
        "result: 3 problems found"},
       {}},
      {"DOOR.SYS a directory",
       [](const TempDir& dir) {
         ASSERT_EQ(remove(dir.Path("node/DOOR.SYS").c_str()), 0);
         dir.MakeDir("node/DOOR.SYS");
       },
       "",
       false,
       "",
       {"problem: DOOR.SYS: found as $/node/DOOR.SYS, which the door may not "
        "read: a run ends with a run-time error",
        "a run now: ends with Runtime error 005 at 0120:0001 (DOS error 5, "
        "access denied), the caller not served",
        "result: 1 problem found"},
       {"(DOOR.SYS line 10)", "line 32", "caller: level"}},
      {"only the first line ended by CR",
       [](const TempDir& dir) { dir.Write("node/DOOR.SYS", MostlyLf(1)); },
       "",
       false,
       "",
       {"note: DOOR.SYS: line 2 holds a line feed that ends no line: the door "
        "reads \"line 2<0A>line 3<0A>"},
       {"LF alone"}},
      {"only the first two lines ended by CR",
       [](const TempDir& dir) { dir.Write("node/DOOR.SYS", MostlyLf(2)); },
       "",
       false,
       "",
       {"note: DOOR.SYS: line 3 holds a line feed that ends no line: the door "
        "reads \"line 3<0A>line 4<0A>"},
       {"LF alone"}},
      {"sixty lines in LF alone",
       [](const TempDir& dir) { dir.Write("node/DOOR.SYS", MostlyLf(0)); },
       "",
       false,
       "",
       {"problem: DOOR.SYS: its lines end in LF alone, and a line ends only "
        "at a CR: the door reads the file as one line, line 1 (its first 255 "
        "bytes), and lines 2 to 51 as empty; the door needs CR LF line ends"},
       {"problem: DOOR.SYS: line 32"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tree for each case, because `spoil` changes it for good.
    TempDir dir;
    LayTree(dir);
    c.spoil(dir);
    HostFileSystem disk;
    Denying fs(disk, c.denied, c.readable, c.failing);
    const std::string report = Report(dir, fs);
    SCOPED_TRACE(report);
    std::string tree = report;
    // Ends because "$" does not contain the path it replaces, so each round leaves one occurrence
    // fewer.
    for (size_t at; (at = tree.find(dir.path())) != std::string::npos;)
      tree.replace(at, dir.path().size(), "$");
    for (const std::string& line : c.lines) {
      EXPECT_NE(("\n" + tree).find("\n" + HostSpelt(line)), std::string::npos)
          << line;
    }
    for (const std::string& words : c.absent)
      EXPECT_EQ(tree.find(words), std::string::npos) << words;
    EXPECT_EQ(CountedProblems(report), ProblemLines(report));
  }
}

// A drive letter is one of the 52 ASCII letters and a colon.
TEST(SetupCheckFindingsTest, NotesEachDriveLetterAndNoOtherByte) {
  // Besides the ends of both alphabets, the characters next to them: "@" and "[" around A to Z,
  // "`" and "{" around a to z. The last path begins with a letter but has no colon after it.
  for (const char* work : {"a:\\w", "z:\\w", "A:\\w", "Z:\\w", "@:\\w", "[:\\w",
                           "`:\\w", "{:\\w", "zz\\w"}) {
    SCOPED_TRACE(work);
    TempDir dir;
    LayTree(dir);
    Configure(dir, work, dir.Path("display"));
    HostFileSystem disk;
    const bool letter =
        std::isalpha(static_cast<unsigned char>(work[0])) && work[1] == ':';
    const std::string report = Report(dir, disk);
    // Compared with `letter`, so the note must be there for a drive letter and must be missing for
    // anything else.
    EXPECT_EQ(report.find("note: the work path \"" + std::string(work) +
                          "\" begins with a drive letter") != std::string::npos,
              letter)
        << report;
  }
}

// Where the drive letter names nothing, the note says how the door gets
// there; where it names a directory, as through a C: link, it needs no fix;
// where the note's lookup fails, it says so ("$" the tree).
TEST(SetupCheckFindingsTest, ADriveLetterThatNamesNothingGetsItsFix) {
  // Has a name, unlike the tables of the other tests, because both arms of the choice below build
  // a vector of it.
  struct Case {
    const char* what;
    // Whether the directory the path names below the door's own is made before the check.
    bool linked;
    const char* failing;
    std::string ending;
  };
  // The same path means different things by system: with drive letters C:\WORK is a place on a
  // drive, without them it is a relative name, C:/WORK below the door's directory. Each kind of
  // system has its own endings.
  const std::vector<Case> cases =
      kHostDriveLetters
          ? std::vector<Case>{{"a drive", false, "",
                               "a drive of this system: it names C:\\WORK on "
                               "this system"},
                              {"a failed lookup", false, "C:\\WORK",
                               "a drive of this system: the lookup failed with "
                               "DOS error 5, access denied at C:\\WORK"}}
          : std::vector<Case>{
                {"not linked", false, "",
                 "which the door does not interpret: it names $/door/C:/WORK "
                 "on this system; set A and B to the directories as this "
                 "system names them, or make the C: link in the door's "
                 "directory"},
                {"linked", true, "",
                 "which the door does not interpret: it names $/door/C:/WORK "
                 "on this system"},
                {"a failed lookup", true, "C:\\WORK",
                 "which the door does not interpret: the lookup failed with "
                 "DOS error 5, access denied at $/door/C:/WORK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayTree(dir);
    Configure(dir, "C:\\WORK", dir.Path("display"));
    if (c.linked) dir.MakeDir("door/C:/WORK");
    HostFileSystem disk;
    // The empty suffix denies no rights. `failing` holds the path with its backslash, as
    // natalbox.cfg has it and the lookup is given it, though the finding shows the host path.
    Denying fs(disk, "", false, c.failing);
    const std::string report = Report(dir, fs);
    const size_t note = report.find("note: the work path \"C:\\WORK\"");
    ASSERT_NE(note, std::string::npos) << report;
    std::string ending = c.ending;
    if (const size_t at = ending.find('$'); at != std::string::npos)
      ending.replace(at, 1, dir.path());
    // Compares the whole line up to its newline, so that advice to make the link, given where the
    // directory is already there, would fail the case.
    EXPECT_EQ(report.substr(note, report.find('\n', note) + 1 - note),
              "note: the work path \"C:\\WORK\" begins with a drive letter, " +
                  ending + "\n");
  }
}

// Line 16 as the door writes the time: digits, a minus sign before them.
TEST(SetupCheckFindingsTest, TellsATimeLineThatIsNoNumber) {
  // The false cases each break the rule in one way: a letter O among the digits, a minus sign with
  // no digit, a minus sign inside or doubled, a plus sign, a space at the end, or nothing at all.
  const struct {
    const char* line;
    bool number;
  } cases[] = {{"3600", true}, {"-30", true}, {"0", true},     {"36O0", false},
               {"abc", false}, {"-", false},  {"", false},     {"1-2", false},
               {"--1", false}, {"+5", false}, {"3600 ", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    LayTree(dir);
    std::vector<std::string> lines = CallerSfDoors("Jane Doe");
    lines[15] = c.line;
    dir.Write("node/SFDOORS.DAT", CrLf(lines));
    HostFileSystem disk;
    // True when the finding is missing, which is what a line that is a number must give.
    EXPECT_EQ(Report(dir, disk).find("problem: SFDOORS.DAT: line 16 is not a "
                                     "number") == std::string::npos,
              c.number);
  }
}

}  // namespace
