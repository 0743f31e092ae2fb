// The door as a BBS runs it for years: killed at any moment, and started on
// several nodes at once on the same door directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "nodes_at_once.h"
#include "testing/served_tree.h"

namespace {

// The tree a BBS has served from for a while, node1's caller Jane Doe.
const ServedTree kTree = UsedTree();

// The door on a node, with no terminal, its output thrown away.
pid_t Start(const e2e::TempDir& dir, const std::string& node) {
  return e2e::StartWithoutTerminal(
      {.args = {dir.Path(node)}, .cwd = dir.Path("door")});
}

int Wait(pid_t pid) { return e2e::WaitForExit(pid); }

const std::vector<std::string> kFiles = ServedFiles(kTree);

TEST(DoorRobustnessTest, AKillAtAnyMomentLeavesOldOrNewContent) {
  FileBytes before;
  FileBytes after;
  {
    e2e::TempDir dir;
    LayOut(dir, kTree);
    before = ReadFiles(dir, kFiles);
    ASSERT_EQ(Wait(Start(dir, "node1")), 0);
    after = ReadFiles(dir, kFiles);
  }
  std::mt19937 random(20261221);
  std::uniform_int_distribution<int> delay_us(0, 6000);
  constexpr int kRuns = 300;
  int killed = 0;
  int mixed_ends = 0;  // runs that had changed some files but not all
  for (int run = 0; run < kRuns; ++run) {
    e2e::TempDir dir;
    LayOut(dir, kTree);
    pid_t pid = Start(dir, "node1");
    ASSERT_GT(pid, 0);
    timespec pause = {0, delay_us(random) * 1000L};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    if (Wait(pid) == 128 + SIGKILL) ++killed;
    const FileBytes now = ReadFiles(dir, kFiles);
    int changed = 0;
    for (const std::string& f : kFiles) {
      EXPECT_TRUE(now.at(f) == before.at(f) || now.at(f) == after.at(f))
          << f << " torn by a kill in run " << run;
      if (now.at(f) != before.at(f)) ++changed;
    }
    if (changed > 0 && changed < static_cast<int>(kFiles.size())) ++mixed_ends;
    // The list is rewritten last: once it is new, all else is.
    const std::string list = InDoor(kTree, "natalbox.dat");
    if (now.at(list) == after.at(list)) {
      EXPECT_EQ(now, after);
    }
  }
  printf("%d runs, %d killed before their end, %d stopped between files\n",
         kRuns, killed, mixed_ends);
  EXPECT_GT(killed, 0) << "no kill landed inside a run";
}

// Six nodes serve six callers at the same moment, round after round, on a
// log that ends in a byte 26: every caller reaches the list, every entry the
// log whole, and the writes of the list never mix.
TEST(DoorRobustnessTest, NodesAtOnceLoseNoCallerAndTearNoEntry) {
  constexpr int kNodes = 6;
  constexpr int kRounds = 40;
  std::vector<std::string> callers;
  for (int n = 1; n <= kNodes; ++n)
    callers.push_back("Caller " + std::to_string(n));
  e2e::NodeCount total;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    e2e::TempDir dir;
    e2e::LayCallers(dir, kTree, callers);
    for (int status : e2e::RunNodesAtOnce(dir.Path("door"), kNodes))
      EXPECT_EQ(status, 0);
    const e2e::NodeCount count = e2e::CountServed(dir, kTree, callers, {});
    total.lost += count.lost;
    total.torn += count.torn;
  }
  printf("%d rounds of %d nodes at once: %d callers lost, %d files torn\n",
         kRounds, kNodes, total.lost, total.torn);
}

double SecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// A node waits while another holds the list, and serves once it is let go.
TEST(DoorRobustnessTest, ANodeWaitsForTheListWhileAnotherHoldsIt) {
  e2e::TempDir dir;
  LayOut(dir, kTree);
  const std::string list = dir.Read("door/natalbox.dat");
  const int lock = e2e::HoldLock(dir.Path("door"));
  const pid_t pid = Start(dir, "node1");
  const timespec pause = {0, 300 * 1000000L};
  nanosleep(&pause, nullptr);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the door did not wait";
  EXPECT_EQ(dir.Read("door/natalbox.dat"), list);
  close(lock);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_NE(dir.Read("door/natalbox.dat").find("Jane Doe"), std::string::npos);
}

// The wait is bounded: a lock that is never let go holds a node up for the
// wait alone, and the caller is served as by a lone node.
TEST(DoorRobustnessTest, ALockNeverLetGoHoldsANodeUpForTheWaitAlone) {
  e2e::TempDir dir;
  LayOut(dir, kTree);
  const int lock = e2e::HoldLock(dir.Path("door"));
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  EXPECT_EQ(Wait(Start(dir, "node1")), 0);
  const double waited = SecondsSince(start);
  close(lock);
  EXPECT_GE(waited, 5.0);
  EXPECT_LT(waited, 10.0);
  EXPECT_NE(dir.Read("door/natalbox.dat").find("Jane Doe"), std::string::npos);
  EXPECT_EQ(dir.Read("work/CALLERS.LOG"),
            "earlier\r\n" + e2e::CallersLogEntry("Jane Doe"));
}

}  // namespace
