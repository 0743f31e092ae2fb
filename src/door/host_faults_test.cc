// The host's own failures below the file system in the door's steps: an
// interrupted call is made again and the run ends as an uninterrupted one;
// a directory whose listing fails is no directory without the name.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "config/config_file.h"
#include "door/callers_log.h"
#include "door/gift_list.h"
#include "door/time_grant.h"
#include "host/host_file_system.h"
#include "program/program.h"
#include "support/dos_path.h"
#include "testing/crash_model.h"
#include "testing/crlf.h"
#include "testing/fake_console.h"
#include "testing/ordinary_user.h"
#include "testing/program_end.h"
#include "testing/served_tree.h"
#include "testing/std_out_sink.h"
#include "testing/system_call_faults.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr Date kBirthday = {2026, 6, 15, 1};
Date Birthday() { return kBirthday; }

// A served run's tree, the door's directory its root, laid anew over
// whatever an earlier run left. sfbday.clr is made new, sfbday.BBS replaced.
void LayTree(const TempDir& dir) {
  for (const char* d : {"node1", "work", "display"})
    fs::remove_all(dir.path() + "/" + d);
  ServedTree tree = UsedTree();
  tree.door = "";
  tree.colour.reset();
  LayOut(dir, tree);
  // Another owner, so that the replacement gives it back to the BBS.
  if (geteuid() == 0) chown("node1/SFDOORS.DAT", kOrdinaryUid, kOrdinaryGid);
}

struct Outcome {
  int status;
  std::string out;
};

Outcome ServedRun(const TempDir& dir) {
  HostFileSystem disk;
  FakeConsoleHost silent;
  StdOutBytes out;
  const std::string drop = dir.path() + "/node1";
  const char* argv[] = {"natalbox", drop.c_str()};
  const int status = RunProgram(Platform{disk, silent, Birthday, out},
                                CommandLine{2, argv}, false);
  return {status, out.bytes};
}

TEST(InterruptedCallTest, EveryKindIsMadeAgainAndTheRunEndsWhole) {
  TempDir dir;
  LayTree(dir);
  const Outcome clean = ServedRun(dir);
  ASSERT_EQ(clean.status, 0);
  const FileBytes served = ReadFiles(dir);
  const char* calls[] = {
      "open",  "getdents64", "stat",   "lstat",  "fstat", "faccessat",
      "fcntl", "mkostemp",   "fchmod", "fchown", "read",  "pread",
      "write", "fsync",      "rename", "close",  "flock"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    if (std::string(call) == "fchown" && geteuid() != 0) continue;
    LayTree(dir);
    injected = {.interrupted = call};
    const Outcome run = ServedRun(dir);
    const int interruptions = injected.interruptions;
    injected = {};
    EXPECT_GT(interruptions, 0) << "the run made no such call";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, clean.out);  // the logo, and no report
    EXPECT_EQ(ReadFiles(dir), served);
  }
}

// A power cut at any moment of a served run leaves each file it replaces
// old or new, whole.
TEST(CrashTest, EveryFileAServedRunReplacesIsDurableAtItsClose) {
  TempDir dir;
  LayTree(dir);
  injected = {.record = true};
  const Outcome run = ServedRun(dir);
  const std::vector<std::string> events = injected.events;
  injected = {};
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> renamed;
  for (const std::string& e : events) {
    if (e.rfind("rename ", 0) != 0) continue;
    const size_t to = e.find(' ', 7) + 1;
    renamed.push_back(e.substr(to, e.find(' ', to) - to));
  }
  EXPECT_EQ(renamed, (std::vector<std::string>{"SFDOORS.DAT", "sfbday.clr",
                                               "sfbday.BBS", "natalbox.dat"}));
  EXPECT_EQ(CrashModel().Faults(events), std::vector<std::string>{});
  // The entry is on disk before the list says the caller was served: a
  // power cut in between serves the caller again rather than lose the
  // entry of a recorded gift.
  const auto at = [&](const std::string& prefix) {
    for (size_t i = events.size(); i-- > 0;)
      if (events[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int entry = at("write CALLERS.LOG");
  ASSERT_GE(entry, 0);
  const int synced = at("fsync CALLERS.LOG");
  EXPECT_GT(synced, entry);
  const int recorded = static_cast<int>(
      std::find_if(events.begin(), events.end(),
                   [](const std::string& e) {
                     return e.rfind("rename ", 0) == 0 &&
                            e.find(" natalbox.dat ") != std::string::npos;
                   }) -
      events.begin());
  EXPECT_LT(synced, recorded);
}

// A run that writes no entry syncs only the files it replaces.
TEST(CrashTest, ARunWithoutAnEntrySyncsNothingElse) {
  TempDir dir;
  LayTree(dir);
  dir.Write(
      "node1/DOOR.SYS",
      CrLf(DoorSysLines({{10, "Jane Doe"}, {15, "5"}, {32, "06-15-80"}})));
  injected = {.record = true};
  const Outcome run = ServedRun(dir);
  const std::vector<std::string> events = injected.events;
  injected = {};
  ASSERT_EQ(run.status, 0);
  int file_syncs = 0;
  for (const std::string& e : events) {
    if (e.rfind("fsync ", 0) != 0) continue;
    ++file_syncs;
    EXPECT_EQ(e.rfind("fsync .natalbox-", 0), 0u) << e;
  }
  EXPECT_EQ(file_syncs, 3);  // the two bulletins and the list
}

// The editor's save is the first file the program opens; a save that fails
// on the way to its rename leaves the old file and nothing beside it.
TEST(EditorSaveTest, ASaveThatFailsPartWayLeavesNoTemporaryFile) {
  const struct {
    const char* what;
    Injected fault;
  } cases[] = {
      {"the new file's sync", {.file_sync_errno = EIO}},
      {"the rename", {.rename_errno = EIO}},
  };
  const std::string old = CrLf({"W", "D", "30", "Y", "5"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("natalbox.cfg", old);
    HostFileSystem disk;
    FakeConsoleHost keys("c7\r\x1b");
    StdOutBytes out;
    const char* argv[] = {"natalbox", "/C"};
    injected = c.fault;
    const int status = RunProgram(Platform{disk, keys, Birthday, out},
                                  CommandLine{2, argv}, false);
    injected = {};
    EXPECT_EQ(status, dos::kWriteFault);
    EXPECT_TRUE(out.bytes.starts_with("Runtime error 160 at ")) << out.bytes;
    EXPECT_EQ(dir.List(), "natalbox.cfg ");
    EXPECT_EQ(dir.Read("natalbox.cfg"), old);
  }
}

// The directory a step looks in cannot be read to its end: the name may
// well be there, so the step fails with the listing's code and leaves the
// files alone.
TEST(FailedListingTest, EachLookupFailsInsteadOfTakingTheNameAsMissing) {
  const struct {
    const char* what;
    const char* directory;  // the listing that fails
    void (*step)(const TempDir&, FileSystem&);
  } cases[] = {
      {"the configuration", ".",
       [](const TempDir&, FileSystem& disk) {
         ConfigFileExists(disk, site::kConfigCheck);
       }},
      {"the daily list", ".",
       [](const TempDir&, FileSystem& disk) {
         GiftList list;
         LoadGiftList(disk, kBirthday, list);
       }},
      {"SFDOORS.DAT, the check", "/node1",
       [](const TempDir& dir, FileSystem& disk) {
         FileExists(disk, Str255(dir.path() + "\\node1\\sfdoors.dat"),
                    site::kSfDoorsCheck);
       }},
      {"SFDOORS.DAT, the rewrite", "/node1",
       [](const TempDir& dir, FileSystem& disk) {
         Config config;
         config[kExtraMinutes] = "30";
         TimeGrant grant;
         GrantTime(disk, Str255(dir.path() + "\\node1\\sfdoors.dat"), config,
                   grant);
       }},
      {"CALLERS.LOG", "/work",
       [](const TempDir& dir, FileSystem& disk) {
         Config config;
         config[kWorkPath] = Str255(dir.path() + "/work");
         config[kLogFlag] = "Y";
         LoggedEntry entry;
         AppendCallersLog(disk, config, "Jane Doe", entry);
       }},
  };
  for (const auto& c : cases) {
    // Removed while it is read, the directory is missing from the path.
    for (const auto& [listing_errno, code] :
         {std::pair{ENOENT, dos::kPathNotFound}, {EIO, dos::kReadFault}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + strerror(listing_errno));
      TempDir dir;
      LayTree(dir);
      const FileBytes before = ReadFiles(dir);
      HostFileSystem disk;
      injected = {.path = c.directory, .listing_read_errno = listing_errno};
      const Ending ending = RunToEnd([&] { c.step(dir, disk); });
      injected = {};
      EXPECT_EQ(ending.status, code);
      EXPECT_TRUE(ending.report.starts_with(
          "Runtime error " + std::string(code == 3 ? "003" : "161") + " at "))
          << ending.report;
      EXPECT_EQ(ReadFiles(dir), before);
    }
  }
}

// Another node's list made, or the list removed, after this run listed the
// door's directory and before it took the lock, within the second the
// directory's time already shows, as on a file system that keeps whole
// seconds: under the lock the run reads the list as it stands.
TEST(ListUnderLockTest, TheListIsReadAsTheLockFindsIt) {
  const std::string others =
      CrLf({"Monday June 15, 2026", "Someone", "Not Used", "0", "0", "0", "0"});
  for (const bool made : {true, false}) {
    SCOPED_TRACE(made ? "made" : "removed");
    TempDir dir;
    LayTree(dir);
    if (made)
      ASSERT_EQ(unlink("natalbox.dat"), 0);
    else
      dir.Write("natalbox.dat", others);
    const timespec second = {time(nullptr) - 1, 0};
    const timespec times[2] = {second, second};
    ASSERT_EQ(utimensat(AT_FDCWD, ".", times, 0), 0);
    HostFileSystem disk;
    ASSERT_TRUE(ConfigFileExists(disk, site::kConfigCheck));
    if (made)
      dir.Write("natalbox.dat", others);
    else
      ASSERT_EQ(unlink("natalbox.dat"), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, ".", times, 0), 0);
    GiftList list;
    const Ending ending = RunToEnd([&] {
      const FileHandle lock = LockGiftList(disk);
      LoadGiftList(disk, kBirthday, list);
    });
    EXPECT_EQ(ending.status, -1) << ending.report;
    EXPECT_EQ(list[2].view(), made ? "Someone" : "Not Used");
    EXPECT_EQ(dir.Read("natalbox.dat") == others, made);
  }
}

}  // namespace
