// Every file operation of a served run, each search, open, size and lock
// included, fails in turn, with each kind of failure; afterwards every file is
// either as it was or as a complete run leaves it, the list is updated only
// when all else is, and no temporary file is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "program/program.h"
#include "testing/crlf.h"
#include "testing/drop_files.h"
#include "testing/fake_console.h"
#include "testing/faulty_file_system.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

Date Birthday() { return Date{2026, 6, 15, 1}; }

// The current directory while it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& path) : old_(fs::current_path()) {
    fs::current_path(path);
  }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

const char* const kFiles[] = {"node/SFDOORS.DAT", "display/sfbday.BBS",
                              "display/sfbday.clr", "work/CALLERS.LOG",
                              "door/natalbox.dat"};

void LayTree(const TempDir& dir, const std::string& security) {
  dir.Write(
      "node/DOOR.SYS",
      CrLf(DoorSysLines({{10, "Jane Doe"}, {15, security}, {32, "06-15-80"}})));
  std::vector<std::string> sf(40, "x");
  sf[1] = "Jane Doe";
  dir.Write("node/SFDOORS.DAT", CrLf(sf));
  dir.Write("work/CALLERS.LOG", "earlier entries\r\n\x1A");
  dir.Write("display/sfbday.BBS", "an older plain bulletin");
  dir.Write("display/sfbday.clr", "an older colour bulletin");
  dir.Write(
      "door/natalbox.cfg",
      CrLf({dir.path() + "/work", dir.path() + "/display", "30", "Y", "10"}));
  dir.Write("door/natalbox.dat", CrLf({"Sunday June 14, 2026", "Someone",
                                       "Not Used", "0", "0", "0", "0"}));
}

std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* f : kFiles) files[f] = dir.Has(f) ? dir.Read(f) : "missing";
  return files;
}

struct Outcome {
  int status = -1;
  int operations = 0;
  std::vector<std::string> journal;
  std::string failed_operation;
  std::string output;
};

// Runs the door with a file system that fails operation `fail_at` (0: none)
// with `code`.
Outcome RunDoor(const TempDir& dir, int fail_at, int code) {
  HostFileSystem disk;
  FaultyFileSystem faulty(disk, fail_at, code);
  FakeConsoleHost silent;
  const std::string drop = dir.path() + "/node";
  const char* argv[] = {"natalbox", drop.c_str()};
  Outcome outcome;
  {
    InDirectory door(dir.path() + "/door");
    StdOutBytes out;
    outcome.status = RunProgram(Platform{faulty, silent, Birthday, out},
                                CommandLine{2, argv}, false);
    outcome.output = out.bytes;
  }
  outcome.operations = faulty.operations();
  outcome.journal = faulty.journal();
  if (faulty.failed()) {
    std::string op = faulty.journal().back();
    size_t name = op.find_last_of("/\\");
    size_t space = op.find(' ');
    if (name != std::string::npos && space != std::string::npos)
      op = op.substr(0, space + 1) + op.substr(name + 1);
    outcome.failed_operation = op;
  }
  return outcome;
}

bool LeftoverTemporary(const TempDir& dir) {
  for (auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(".natalbox-", 0) == 0) return true;
  return false;
}

struct Scenario {
  const char* what;
  const char* security;
};

TEST(DoorFaultsTest, EveryOperationFailsInTurn) {
  const Scenario scenarios[] = {{"granted time", "20"}, {"greeting only", "5"}};
  const int codes[] = {3, 5, 101, 162};
  int failure_points = 0;
  for (const Scenario& s : scenarios) {
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    int operations = 0;
    {
      TempDir dir;
      LayTree(dir, s.security);
      before = Snapshot(dir);
      Outcome clean = RunDoor(dir, 0, 0);
      ASSERT_EQ(clean.status, 0) << s.what;
      after = Snapshot(dir);
      operations = clean.operations;
    }
    ASSERT_GT(operations, 0);
    printf("%s: %d file operations\n", s.what, operations);
    printf("  %-3s %-28s %-4s %-6s %s\n", "n", "operation", "code", "status",
           "files that changed");
    for (int n = 1; n <= operations; ++n) {
      for (int code : codes) {
        TempDir dir;
        LayTree(dir, s.security);
        Outcome o = RunDoor(dir, n, code);
        ++failure_points;
        std::map<std::string, std::string> now = Snapshot(dir);
        std::string changed;
        bool all_new = true;
        for (const char* f : kFiles) {
          bool is_old = now[f] == before[f];
          bool is_new = now[f] == after[f];
          EXPECT_TRUE(is_old || is_new)
              << s.what << ", operation " << n << " failing with " << code
              << ": " << f << " is torn";
          if (!is_old) changed += std::string(fs::path(f).filename()) + " ";
          if (!is_new && before[f] != after[f] &&
              std::string(f) != "door/natalbox.dat")
            all_new = false;
        }
        if (now["door/natalbox.dat"] == after["door/natalbox.dat"]) {
          EXPECT_TRUE(all_new) << "the list was updated before the rest, "
                               << s.what << ", operation " << n;
        }
        EXPECT_EQ(o.status, code) << s.what << ", operation " << n;
        char report[64];
        snprintf(report, sizeof report, "Runtime error %03d at ", code);
        std::regex tail(std::string(report) +
                        "[0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
        EXPECT_TRUE(std::regex_search(o.output, tail))
            << s.what << ", operation " << n << ": " << o.output;
        EXPECT_FALSE(LeftoverTemporary(dir)) << s.what << ", operation " << n;
        if (code == codes[0]) {
          printf("  %-3d %-28.28s %-4d %-6d %s\n", n,
                 o.failed_operation.c_str(), code, o.status,
                 changed.empty() ? "none" : changed.c_str());
        }
      }
    }
  }
  printf("%d failure points\n", failure_points);
}

// A lock another node holds past the wait is no failure: the run goes on
// as a lone node's would.
TEST(DoorFaultsTest, ALockHeldPastTheWaitIsNoFailure) {
  const Scenario scenarios[] = {{"granted time", "20"}, {"greeting only", "5"}};
  for (const Scenario& s : scenarios) {
    std::map<std::string, std::string> after;
    std::vector<std::string> journal;
    {
      TempDir dir;
      LayTree(dir, s.security);
      const Outcome clean = RunDoor(dir, 0, 0);
      ASSERT_EQ(clean.status, 0) << s.what;
      after = Snapshot(dir);
      journal = clean.journal;
    }
    int locks = 0;
    for (size_t n = 1; n <= journal.size(); ++n) {
      if (journal[n - 1].rfind("open-lock ", 0) != 0) continue;
      ++locks;
      TempDir dir;
      LayTree(dir, s.security);
      const Outcome o = RunDoor(dir, static_cast<int>(n), dos::kLockViolation);
      EXPECT_EQ(o.status, 0) << s.what << ", " << journal[n - 1];
      EXPECT_EQ(o.output.find("Runtime error"), std::string::npos)
          << s.what << ", " << journal[n - 1];
      EXPECT_EQ(Snapshot(dir), after) << s.what << ", " << journal[n - 1];
    }
    // The list's lock, and the log's when time is granted.
    EXPECT_EQ(locks, std::string(s.security) == "20" ? 2 : 1) << s.what;
  }
}

// A served run first makes sure the bulletins have a directory to go to: no
// time granted, no entry logged, no caller recorded without them.
TEST(DoorFaultsTest, NoDisplayDirectoryChangesNothing) {
  const struct {
    Scenario scenario;
    const char* report;
  } cases[] = {
      {{"granted time", "20"}, "Runtime error 003 at 0220:0001.\r\n"},
      {{"greeting only", "5"}, "Runtime error 003 at 0210:0001.\r\n"},
  };
  for (const auto& c : cases) {
    for (const bool file_in_its_place : {false, true}) {
      SCOPED_TRACE(std::string(c.scenario.what) +
                   (file_in_its_place ? ", a file in its place" : ", missing"));
      TempDir dir;
      LayTree(dir, c.scenario.security);
      fs::remove_all(dir.path() + "/display");
      if (file_in_its_place) dir.Write("display", "not a directory");
      const std::map<std::string, std::string> before = Snapshot(dir);
      const Outcome o = RunDoor(dir, 0, 0);
      EXPECT_EQ(o.status, 3);
      EXPECT_TRUE(o.output.ends_with(c.report)) << o.output;
      EXPECT_EQ(Snapshot(dir), before);
    }
  }
}

}  // namespace
