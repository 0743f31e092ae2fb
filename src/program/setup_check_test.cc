// "/T" with every file operation it makes failing in turn: it asks for no
// change at all, reports a failed lookup as a finding with its code, and a
// failure while reading as the program's runtime error.
#include "program/setup_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/program.h"
#include "testing/crlf.h"
#include "testing/drop_files.h"
#include "testing/fake_console.h"
#include "testing/faulty_file_system.h"
#include "testing/forwarding_file_system.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

Date Birthday() { return Date{2026, 6, 15, 1}; }

void LayTree(const TempDir& dir) {
  dir.Write(
      "node/DOOR.SYS",
      CrLf(DoorSysLines({{10, "Jane Doe"}, {15, "20"}, {32, "06-15-80"}})));
  dir.Write("node/SFDOORS.DAT", CrLf(std::vector<std::string>(34, "0")));
  dir.Write("work/CALLERS.LOG", "earlier entries\r\n");
  dir.Write("display/sfbday.BBS", "an older bulletin");
  dir.Write(
      "door/natalbox.cfg",
      CrLf({dir.path() + "/work", dir.path() + "/display", "30", "Y", "10"}));
  dir.Write("door/natalbox.dat", CrLf({"Monday June 15, 2026", "Someone",
                                       "Not Used", "0", "0", "0", "0"}));
}

struct Outcome {
  int status;
  std::vector<std::string> journal;
  std::string output;
};

Outcome Check(const TempDir& dir, int fail_at, int code) {
  HostFileSystem disk;
  FaultyFileSystem faulty(disk, fail_at, code);
  FakeConsoleHost silent;
  const std::string drop = dir.path() + "/node";
  const char* argv[] = {"natalbox", "/T", drop.c_str()};
  Outcome outcome;
  InDirectory door(dir.path() + "/door");
  StdOutBytes out;
  outcome.status = RunProgram(Platform{faulty, silent, Birthday, out},
                              CommandLine{3, argv}, false);
  outcome.output = out.bytes;
  outcome.journal = faulty.journal();
  return outcome;
}

TEST(SetupCheckFaultsTest, EachFailureIsAFindingOrTheRuntimeError) {
  TempDir dir;
  LayTree(dir);
  const std::string before = dir.List("door") + dir.List("node") +
                             dir.List("work") + dir.List("display");
  const Outcome clean = Check(dir, 0, 0);
  ASSERT_EQ(clean.status, 0) << clean.output;
  for (const std::string& step : clean.journal) {
    // Searches, lookups and reads only.
    EXPECT_TRUE(step.starts_with("exists ") || step.starts_with("inspect ") ||
                step.starts_with("find-leftovers ") ||
                step.starts_with("open-read ") || step == "read" ||
                step == "close")
        << step;
  }
  for (int code : {5, 162}) {
    for (int n = 1; n <= static_cast<int>(clean.journal.size()); ++n) {
      const std::string& step = clean.journal[n - 1];
      SCOPED_TRACE(step + ", code " + std::to_string(code));
      const Outcome failed = Check(dir, n, code);
      const std::string code_text = std::to_string(code);
      if (step.starts_with("find-leftovers ")) {
        // A listing for what a killed run left tells nothing a run needs.
        EXPECT_EQ(failed.status, clean.status);
        EXPECT_NE(failed.output.find(": the listing for files a killed run "
                                     "left failed with DOS error " +
                                     code_text),
                  std::string::npos)
            << failed.output;
      } else if (step.starts_with("exists ") || step.starts_with("inspect ")) {
        EXPECT_EQ(failed.status, 1);
        // Named as a failed lookup, where the check makes it, or as the end
        // it gives the run, where only the run's own check makes it.
        EXPECT_TRUE(failed.output.find("the lookup failed with DOS error " +
                                       code_text) != std::string::npos ||
                    failed.output.find("problem: a run now: ends with Runtime "
                                       "error ") != std::string::npos)
            << failed.output;
        EXPECT_NE(failed.output.find("DOS error " + code_text),
                  std::string::npos)
            << failed.output;
        // The check went on to its end, the run's forecast and all.
        EXPECT_NE(failed.output.find("\nresult: "), std::string::npos);
        // A lookup that failed is never foretold as a run that serves.
        EXPECT_EQ(failed.output.find("): served"), std::string::npos)
            << failed.output;
      } else {
        EXPECT_EQ(failed.status, code);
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
  EXPECT_EQ(dir.Read("display/sfbday.BBS"), "an older bulletin");
}

// A new file a killed run left, aged as the host tells: in the largest unit
// that gives at least two of it.
TEST(SetupCheckLeftoverTest, NamesEachWithItsAge) {
  class Aged : public ForwardingFileSystem {
   public:
    Aged(FileSystem& inner, long long age)
        : ForwardingFileSystem(inner), age_(age) {}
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
  const struct {
    long long age;
    const char* shown;
  } cases[] = {{0, "0 seconds"},   {119, "119 seconds"},
               {120, "2 minutes"}, {7199, "119 minutes"},
               {7200, "2 hours"},  {172799, "47 hours"},
               {172800, "2 days"}, {86400 * 400, "400 days"}};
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
                              "/.natalbox-AbC123, " + c.shown +
                              " old: the new file of a run that was killed "
                              "while it wrote; no run removes it, and it may "
                              "be deleted\n"),
              std::string::npos)
        << sink.bytes;
  }
}

}  // namespace
