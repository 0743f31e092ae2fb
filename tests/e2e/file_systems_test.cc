// The door's promise on a file system a BBS keeps its files on: run by
// tests/fs/file_systems_test.sh on each one it mounts, with
// NATALBOX_FS_ROOT a directory there, NATALBOX_FS_KIND its name and, for a
// share mounted twice, NATALBOX_FS_PEER the same directory through the
// other mount.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "nodes_at_once.h"
#include "testing/crlf.h"
#include "testing/served_tree.h"

namespace {

constexpr int kRounds = 4;

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty()) << "NATALBOX_FS_ROOT names no directory";
  }
  // The same path through the share's other mount.
  std::string OnPeer(const std::string& path) const {
    return peer_ + path.substr(root_.size());
  }
  // Rounds of callers' nodes at once on a fresh copy of `tree`, each
  // caller served once; `kept` are the names of a list of today's.
  void RunRounds(const ServedTree& tree,
                 const std::vector<std::string>& callers,
                 const std::vector<std::string>& kept = {}) {
    e2e::NodeCount total;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(kind_ + ", round " + std::to_string(round));
      e2e::TempDir dir(root_);
      e2e::LayCallers(dir, tree, callers);
      for (int status : e2e::RunNodesAtOnce(dir.Path("door"),
                                            static_cast<int>(callers.size())))
        EXPECT_EQ(status, 0);
      const e2e::NodeCount count = e2e::CountServed(dir, tree, callers, kept);
      total.lost += count.lost;
      total.twice += count.twice;
      total.torn += count.torn;
    }
    printf("%s: %d rounds of %zu nodes: %d lost, %d served twice, %d torn\n",
           kind_.c_str(), kRounds, callers.size(), total.lost, total.twice,
           total.torn);
  }

  const std::string root_ = Env("NATALBOX_FS_ROOT");
  const std::string kind_ = Env("NATALBOX_FS_KIND");
  const std::string peer_ = Env("NATALBOX_FS_PEER");
};

ServedTree FreshTree() {
  ServedTree tree = UsedTree();
  tree.list = std::nullopt;
  return tree;
}

const std::vector<std::string> kSixCallers = {
    "Caller 1", "Caller 2", "Caller 3", "Caller 4", "Caller 5", "Caller 6"};

TEST_F(FileSystemTest, NodesAtOnceOnAFreshDoorDirectory) {
  RunRounds(FreshTree(), kSixCallers);
}

TEST_F(FileSystemTest, NodesAtOnceOnYesterdaysList) {
  RunRounds(UsedTree(), kSixCallers);
}

TEST_F(FileSystemTest, NodesAtOnceOnTodaysList) {
  ServedTree tree = UsedTree();
  tree.list = CrLf(
      {"Monday June 15, 2026", "Early Bird", "Not Used", "0", "0", "0", "0"});
  RunRounds(tree, {"Caller 1", "Caller 2", "Caller 3", "Caller 4", "Caller 5"},
            {"Early Bird"});
}

TEST_F(FileSystemTest, OneCallerOnTwoNodesIsServedOnce) {
  RunRounds(FreshTree(), {"Jane Doe", "Jane Doe"});
}

// The sysop clears the list while a node waits for another's lock, after
// it has looked at the door's directory: the node finds no list, as a
// fresh directory has none, and serves.
TEST_F(FileSystemTest, TheListRemovedWhileANodeWaitsIsAFreshList) {
  e2e::TempDir dir(root_);
  e2e::LayCallers(dir, UsedTree(), {"Jane Doe"});
  const int lock = e2e::HoldLock(dir.Path("door"));
  const pid_t pid = e2e::StartWithoutTerminal(
      {.args = {dir.Path("node1")}, .cwd = dir.Path("door")});
  const timespec pause = {0, 300 * 1000000L};
  nanosleep(&pause, nullptr);
  ASSERT_EQ(unlink(dir.Path("door/natalbox.dat").c_str()), 0);
  close(lock);
  EXPECT_EQ(e2e::WaitForExit(pid), 0);
  e2e::CountServed(dir, UsedTree(), {"Jane Doe"}, {});
}

// A list removed between two calls of one caller: the second call finds
// a fresh list and serves again, as the sysop asked by removing it.
TEST_F(FileSystemTest, TheListRemovedBetweenRunsServesAgain) {
  e2e::TempDir dir(root_);
  e2e::LayCallers(dir, UsedTree(), {"Jane Doe"});
  const e2e::RunOptions run = {.args = {dir.Path("node1")},
                               .cwd = dir.Path("door")};
  EXPECT_EQ(e2e::WaitForExit(e2e::StartWithoutTerminal(run)), 0);
  ASSERT_EQ(unlink(dir.Path("door/natalbox.dat").c_str()), 0);
  LayNode(dir, UsedTree());
  EXPECT_EQ(e2e::WaitForExit(e2e::StartWithoutTerminal(run)), 0);
  EXPECT_EQ(dir.Read("work/CALLERS.LOG"), "earlier\r\n" +
                                              e2e::CallersLogEntry("Jane Doe") +
                                              e2e::CallersLogEntry("Jane Doe"));
  EXPECT_EQ(dir.Read("door/natalbox.dat"),
            CrLf({"Monday June 15, 2026", "Jane Doe", "Not Used", "Not Used",
                  "Not Used", "Not Used", "Not Used"}));
}

// Two machines on one share: the door's lock taken through one mount holds
// up a node on the same mount, and not one on the other. Nodes on both
// machines at once may lose a caller or serve one twice.
TEST_F(FileSystemTest, ALockOnAShareDoesNotReachTheOtherMachine) {
  if (peer_.empty()) GTEST_SKIP() << kind_ << " is not mounted twice";
  e2e::TempDir dir(root_);
  e2e::LayCallers(dir, UsedTree(), {"Jane Doe", "Caller 2"});
  const int lock = e2e::HoldLock(dir.Path("door"));
  const pid_t here = e2e::StartWithoutTerminal(
      {.args = {dir.Path("node1")}, .cwd = dir.Path("door")});
  const pid_t there = e2e::StartWithoutTerminal(
      {.args = {OnPeer(dir.Path("node2"))}, .cwd = OnPeer(dir.Path("door"))});
  // Well inside the door's wait for a lock.
  EXPECT_EQ(e2e::WaitForExit(there, 3000), 0) << "the other machine waited";
  int status = 0;
  EXPECT_EQ(waitpid(here, &status, WNOHANG), 0) << "this machine did not wait";
  close(lock);
  EXPECT_EQ(e2e::WaitForExit(here), 0);
  e2e::CountServed(dir, UsedTree(), {"Jane Doe", "Caller 2"}, {});
}

// What one machine writes the other reads on its next run: a caller served
// through one mount is not served again through the other.
TEST_F(FileSystemTest, ACallerServedOnOneMachineIsKnownOnTheOther) {
  if (peer_.empty()) GTEST_SKIP() << kind_ << " is not mounted twice";
  e2e::TempDir dir(root_);
  e2e::LayCallers(dir, UsedTree(), {"Jane Doe", "Jane Doe"});
  EXPECT_EQ(e2e::WaitForExit(e2e::StartWithoutTerminal(
                {.args = {dir.Path("node1")}, .cwd = dir.Path("door")})),
            0);
  EXPECT_EQ(e2e::WaitForExit(
                e2e::StartWithoutTerminal({.args = {OnPeer(dir.Path("node2"))},
                                           .cwd = OnPeer(dir.Path("door"))})),
            0);
  e2e::CountServed(dir, UsedTree(), {"Jane Doe", "Jane Doe"}, {});
}

// /T names what the door's directory's file system cannot keep: a share's
// lock and FAT's modes and letter case; any other keeps it all.
TEST_F(FileSystemTest, TheSetupCheckNamesTheLimitsOfTheFileSystem) {
  e2e::TempDir dir(root_);
  e2e::LayCallers(dir, UsedTree(), {"Jane Doe"});
  const e2e::PlainRun run = e2e::RunWithoutTerminal(
      {.args = {"/T"}, .cwd = dir.Path("door")}, std::nullopt);
  EXPECT_NE(run.out.find("\nresult: "), std::string::npos) << run.out;
  std::string note;
  if (kind_ == "sshfs")
    note = "note: door directory: on fuse.sshfs, a network share";
  if (kind_ == "fat")
    note = "note: door directory: on fuse.fusefat, a FAT file system";
  const size_t at = run.out.find("note: door directory: on ");
  if (note.empty()) {
    EXPECT_EQ(at, std::string::npos) << run.out;
  } else {
    EXPECT_EQ(
        run.out.compare(at == std::string::npos ? 0 : at, note.size(), note), 0)
        << run.out;
  }
}

}  // namespace
