// Every file operation of a served run, each search, open, size and lock
// included, fails in turn, with each kind of failure; afterwards every file is
// either as it was or as a complete run leaves it, the list is updated only
// when all else is, no time is left granted and no entry logged, and no
// temporary file is left behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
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

namespace fs = std::filesystem;

Date Birthday() { return Date{2026, 6, 15, 1}; }

// The tree a BBS has served from for a while, at the caller's security.
ServedTree Tree(const std::string& security) {
  ServedTree tree = UsedTree();
  tree.security = security;
  return tree;
}

const std::vector<std::string> kFiles = ServedFiles(Tree("20"));

struct Outcome {
  int status = -1;
  int operations = 0;
  std::vector<std::string> journal;
  std::string failed_operation;
  std::string output;
};

// Runs the door on `fs` in the tree.
Outcome RunDoorOn(const TempDir& dir, FileSystem& fs) {
  FakeConsoleHost silent;
  const std::string drop = dir.path() + "/node1";
  const char* argv[] = {"natalbox", drop.c_str()};
  Outcome outcome;
  InDirectory door(dir.path() + "/door");
  StdOutBytes out;
  outcome.status = RunProgram(Platform{fs, silent, Birthday, out},
                              CommandLine{2, argv}, false);
  outcome.output = out.bytes;
  return outcome;
}

// Runs the door with a file system that fails operation `fail_at` (0: none)
// with `code`.
Outcome RunDoor(const TempDir& dir, int fail_at, int code) {
  HostFileSystem disk;
  FaultyFileSystem faulty(disk, fail_at, code);
  Outcome outcome = RunDoorOn(dir, faulty);
  outcome.operations = faulty.operations();
  outcome.journal = faulty.journal();
  if (faulty.failed()) {
    // Taking back a grant adds operations after the failed one.
    std::string op = faulty.journal()[fail_at - 1];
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
    FileBytes before;
    FileBytes after;
    int operations = 0;
    {
      TempDir dir;
      LayOut(dir, Tree(s.security));
      before = ReadFiles(dir, kFiles);
      Outcome clean = RunDoor(dir, 0, 0);
      ASSERT_EQ(clean.status, 0) << s.what;
      after = ReadFiles(dir, kFiles);
      operations = clean.operations;
    }
    ASSERT_GT(operations, 0);
    printf("%s: %d file operations\n", s.what, operations);
    printf("  %-3s %-28s %-4s %-6s %s\n", "n", "operation", "code", "status",
           "files that changed");
    for (int n = 1; n <= operations; ++n) {
      for (int code : codes) {
        TempDir dir;
        LayOut(dir, Tree(s.security));
        Outcome o = RunDoor(dir, n, code);
        ++failure_points;
        FileBytes now = ReadFiles(dir, kFiles);
        std::string changed;
        bool all_new = true;
        for (const std::string& f : kFiles) {
          bool is_old = now[f] == before[f];
          bool is_new = now[f] == after[f];
          EXPECT_TRUE(is_old || is_new)
              << s.what << ", operation " << n << " failing with " << code
              << ": " << f << " is torn";
          if (!is_old) changed += fs::path(f).filename().string() + " ";
          if (!is_new && before[f] != after[f] && f != "door/natalbox.dat")
            all_new = false;
        }
        if (now["door/natalbox.dat"] == after["door/natalbox.dat"]) {
          EXPECT_TRUE(all_new) << "the list was updated before the rest, "
                               << s.what << ", operation " << n;
        }
        // A failed run takes its grant and its log entry back.
        EXPECT_EQ(now["node1/SFDOORS.DAT"], before["node1/SFDOORS.DAT"])
            << "time left granted, " << s.what << ", operation " << n
            << " failing with " << code;
        EXPECT_EQ(now["work/CALLERS.LOG"], before["work/CALLERS.LOG"])
            << "an entry left logged, " << s.what << ", operation " << n
            << " failing with " << code;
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
    FileBytes after;
    std::vector<std::string> journal;
    {
      TempDir dir;
      LayOut(dir, Tree(s.security));
      const Outcome clean = RunDoor(dir, 0, 0);
      ASSERT_EQ(clean.status, 0) << s.what;
      after = ReadFiles(dir, kFiles);
      journal = clean.journal;
    }
    int locks = 0;
    for (size_t n = 1; n <= journal.size(); ++n) {
      if (journal[n - 1].rfind("open-lock ", 0) != 0) continue;
      ++locks;
      TempDir dir;
      LayOut(dir, Tree(s.security));
      const Outcome o = RunDoor(dir, static_cast<int>(n), dos::kLockViolation);
      EXPECT_EQ(o.status, 0) << s.what << ", " << journal[n - 1];
      EXPECT_EQ(o.output.find("Runtime error"), std::string::npos)
          << s.what << ", " << journal[n - 1];
      EXPECT_EQ(ReadFiles(dir, kFiles), after)
          << s.what << ", " << journal[n - 1];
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
      LayOut(dir, Tree(c.scenario.security));
      fs::remove_all(dir.path() + "/display");
      if (file_in_its_place) dir.Write("display", "not a directory");
      const FileBytes before = ReadFiles(dir, kFiles);
      const Outcome o = RunDoor(dir, 0, 0);
      EXPECT_EQ(o.status, 3);
      EXPECT_TRUE(o.output.ends_with(c.report)) << o.output;
      EXPECT_EQ(ReadFiles(dir, kFiles), before);
    }
  }
}

// Runs that would write outside the tree are refused: a broken check must
// not reach the real root.
class NoRootWrites : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int OpenReplace(std::string_view path, int* handle) override {
    if (path.starts_with("\\")) return dos::kAccessDenied;
    return ForwardingFileSystem::OpenReplace(path, handle);
  }
};

// A setting's path that holds a byte 0, and a display path that is empty,
// name no directory the BBS uses: the run ends with code 3 at the step that
// joins them, before anything is changed.
TEST(DoorFaultsTest, PathsThatNameNoDirectoryChangeNothing) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    const char* security;
    std::string work;  // appended to the tree's path
    std::string display;
    bool empty_display;
    const char* report;
  } cases[] = {
      {"display path with a byte 0, gift", "20", "/work",
       "/display" + nul + "x", false, "Runtime error 003 at 0220:0001.\r\n"},
      {"display path with a byte 0, greeting", "5", "/work",
       "/display" + nul + "x", false, "Runtime error 003 at 0210:0001.\r\n"},
      {"display path ending in a byte 0", "20", "/work", "/display" + nul,
       false, "Runtime error 003 at 0220:0001.\r\n"},
      {"work path with a byte 0", "20", "/work" + nul + "x", "/display", false,
       "Runtime error 003 at 0151:0001.\r\n"},
      {"empty display path, gift", "20", "/work", "", true,
       "Runtime error 003 at 0220:0001.\r\n"},
      {"empty display path, greeting", "5", "/work", "", true,
       "Runtime error 003 at 0210:0001.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, Tree(c.security));
    const std::string display = c.empty_display ? "" : dir.path() + c.display;
    dir.Write("door/natalbox.cfg",
              CrLf({dir.path() + c.work, display, "30", "Y", "10"}));
    const FileBytes before = ReadFiles(dir, kFiles);
    HostFileSystem disk;
    NoRootWrites fs(disk);
    const Outcome o = RunDoorOn(dir, fs);
    EXPECT_EQ(o.status, 3);
    EXPECT_TRUE(o.output.ends_with(c.report)) << o.output;
    EXPECT_EQ(ReadFiles(dir, kFiles), before);
  }
}

// The replacement of one file is renamed into place and then reported as
// failed, as when the sync of its directory fails.
class DirectorySyncFails : public ForwardingFileSystem {
 public:
  DirectorySyncFails(FileSystem& disk, std::string name)
      : ForwardingFileSystem(disk), name_(std::move(name)) {}
  int OpenReplace(std::string_view path, int* handle) override {
    const int code = ForwardingFileSystem::OpenReplace(path, handle);
    if (code == 0 && path.ends_with(name_)) handle_ = *handle;
    return code;
  }
  int Close(int handle) override {
    const int code = ForwardingFileSystem::Close(handle);
    if (code != 0 || handle != handle_) return code;
    handle_ = -1;
    return dos::kWriteFault;
  }

 private:
  std::string name_;
  int handle_ = -1;
};

// The base name of a journal entry's path, "open-replace sfbday.BBS".
std::string Operation(const std::string& entry) {
  const size_t name = entry.find_last_of("/\\");
  const size_t space = entry.find(' ');
  if (name == std::string::npos || space == std::string::npos) return entry;
  return entry.substr(0, space + 1) + entry.substr(name + 1);
}

// The number of the operation in a clean run's journal, from 1.
int Numbered(const std::vector<std::string>& journal, const std::string& op) {
  for (size_t n = 1; n <= journal.size(); ++n)
    if (Operation(journal[n - 1]) == op) return static_cast<int>(n);
  ADD_FAILURE() << "no " << op;
  return 0;
}

// A failure after the grant takes the grant and the log entry back: the
// caller is not recorded, and the next call serves the caller once, whole.
// Bulletins already written stay, as the next call replaces them.
TEST(DoorFaultsTest, AFailureAfterTheGrantTakesItBack) {
  FileBytes before;
  FileBytes served;
  std::vector<std::string> journal;
  {
    TempDir dir;
    LayOut(dir, Tree("20"));
    before = ReadFiles(dir, kFiles);
    const Outcome clean = RunDoor(dir, 0, 0);
    ASSERT_EQ(clean.status, 0);
    served = ReadFiles(dir, kFiles);
    journal = clean.journal;
  }
  struct Case {
    std::string what;
    int fail_at;  // 0: a directory sync fails instead
    int code;
    std::string sync_of;
  };
  std::vector<Case> cases = {
      {"a bulletin that cannot be written",
       Numbered(journal, "open-replace sfbday.BBS"), 5, ""},
      {"a log that cannot be appended to",
       Numbered(journal, "open-append callers.log"), 5, ""},
      {"a list that cannot be written",
       Numbered(journal, "open-replace natalbox.dat"), 5, ""},
  };
  // A full disk at every write after the grant's own.
  const int grant = Numbered(journal, "open-replace SFDOORS.DAT");
  for (size_t n = grant + 2; n <= journal.size(); ++n) {
    if (journal[n - 1] == "write")
      cases.push_back({"a full disk at operation " + std::to_string(n),
                       static_cast<int>(n), dos::kDiskWriteError, ""});
  }
  for (const char* name : {"SFDOORS.DAT", "sfbday.clr", "sfbday.BBS"}) {
    cases.push_back({std::string("the directory sync of ") + name, 0,
                     dos::kWriteFault, name});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, Tree("20"));
    Outcome o;
    if (c.fail_at > 0) {
      o = RunDoor(dir, c.fail_at, c.code);
    } else {
      HostFileSystem disk;
      DirectorySyncFails fs(disk, c.sync_of);
      o = RunDoorOn(dir, fs);
    }
    EXPECT_EQ(o.status, c.code);
    char report[32];
    snprintf(report, sizeof report, "Runtime error %03d at ", c.code);
    EXPECT_NE(o.output.find(report), std::string::npos) << o.output;
    FileBytes now = ReadFiles(dir, kFiles);
    for (const char* f :
         {"node1/SFDOORS.DAT", "work/CALLERS.LOG", "door/natalbox.dat"}) {
      EXPECT_EQ(now[f], before[f]) << f;
    }
    EXPECT_FALSE(LeftoverTemporary(dir));
    // The next call serves the caller whole; the one after it not again.
    EXPECT_EQ(RunDoor(dir, 0, 0).status, 0);
    EXPECT_EQ(ReadFiles(dir, kFiles), served);
    EXPECT_EQ(RunDoor(dir, 0, 0).status, 0);
    EXPECT_EQ(ReadFiles(dir, kFiles), served);
  }
}

// A list renamed into place before its failure records the caller: the gift
// stands whole, the time, the entry and the list, and is not given again.
TEST(DoorFaultsTest, AListInPlaceBeforeItsFailureKeepsTheGift) {
  TempDir dir;
  LayOut(dir, Tree("20"));
  FileBytes served;
  {
    TempDir clean;
    LayOut(clean, Tree("20"));
    ASSERT_EQ(RunDoor(clean, 0, 0).status, 0);
    served = ReadFiles(clean, kFiles);
  }
  HostFileSystem disk;
  DirectorySyncFails fs(disk, "natalbox.dat");
  const Outcome o = RunDoorOn(dir, fs);
  EXPECT_EQ(o.status, dos::kWriteFault);
  EXPECT_TRUE(o.output.ends_with("Runtime error 160 at 0132:0004.\r\n"))
      << o.output;
  EXPECT_EQ(ReadFiles(dir, kFiles), served);
  EXPECT_EQ(RunDoor(dir, 0, 0).status, 0);
  EXPECT_EQ(ReadFiles(dir, kFiles), served);
}

// Taking back fails too, at each of its operations in turn: the report is
// still the first failure's, and no file is torn.
TEST(DoorFaultsTest, ATakeBackThatFailsKeepsTheFirstReport) {
  FileBytes before;
  FileBytes served;
  int first = 0;
  int take_back = 0;
  {
    TempDir dir;
    LayOut(dir, Tree("20"));
    before = ReadFiles(dir, kFiles);
    const Outcome clean = RunDoor(dir, 0, 0);
    served = ReadFiles(dir, kFiles);
    first = Numbered(clean.journal, "open-replace natalbox.dat") + 1;
  }
  {
    TempDir dir;
    LayOut(dir, Tree("20"));
    const Outcome o = RunDoor(dir, first, dos::kDiskWriteError);
    take_back = o.operations - first;
    ASSERT_GT(take_back, 0);
  }
  for (int m = 1; m <= take_back; ++m) {
    SCOPED_TRACE("taking back fails at its operation " + std::to_string(m));
    TempDir dir;
    LayOut(dir, Tree("20"));
    // The outer file system does not pass its failed operation on.
    HostFileSystem disk;
    FaultyFileSystem inner(disk, first - 1 + m, dos::kAccessDenied);
    FaultyFileSystem outer(inner, first, dos::kDiskWriteError);
    const Outcome o = RunDoorOn(dir, outer);
    EXPECT_EQ(o.status, dos::kDiskWriteError);
    EXPECT_TRUE(o.output.ends_with("Runtime error 101 at 0132:0003.\r\n"))
        << o.output;
    FileBytes now = ReadFiles(dir, kFiles);
    for (const std::string& f : kFiles) {
      // The log's old text may have lost the end mark after it.
      const bool old_text =
          now[f] == before[f] ||
          (f == "work/CALLERS.LOG" &&
           now[f] == before[f].substr(0, before[f].find('\x1A')));
      EXPECT_TRUE(old_text || now[f] == served[f]) << f;
    }
    EXPECT_EQ(now["door/natalbox.dat"], before["door/natalbox.dat"]);
    EXPECT_FALSE(LeftoverTemporary(dir));
  }
}

}  // namespace
