// The door as a BBS runs it for years: killed at any moment, and started on
// several nodes at once on the same door directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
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

std::string LogEntry(const std::string& name) {
  const std::string rule =
      "   -------------------------------------------------\r\n";
  return rule + "       Natalbox v2.5\r\n        " + name +
         " Received a Gift!\r\n" + rule + " \r\n";
}

// Six nodes serve six callers at the same moment, round after round, on a
// log that ends in a byte 26: every caller reaches the list, every entry the
// log whole, and the writes of the list never mix.
TEST(DoorRobustnessTest, NodesAtOnceLoseNoCallerAndTearNoEntry) {
  constexpr int kNodes = 6;
  constexpr int kRounds = 40;
  std::set<std::string> names = {"Not Used", "0"};
  for (int n = 1; n <= kNodes; ++n) names.insert("Caller " + std::to_string(n));
  int lost = 0;
  int torn = 0;
  for (int round = 0; round < kRounds; ++round) {
    e2e::TempDir dir;
    LayOut(dir, kTree);
    for (int n = 1; n <= kNodes; ++n) {
      ServedTree node = kTree;
      node.node = "node" + std::to_string(n);
      node.name = "Caller " + std::to_string(n);
      LayNode(dir, node);
    }
    std::vector<pid_t> pids;
    for (int n = 1; n <= kNodes; ++n)
      pids.push_back(Start(dir, "node" + std::to_string(n)));
    for (pid_t pid : pids) EXPECT_EQ(Wait(pid), 0) << "round " << round;
    std::string list = dir.Read("door/natalbox.dat");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = list.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(list.substr(start, end - start));
    ASSERT_EQ(start, list.size()) << "bytes after the last line end:\n" << list;
    ASSERT_EQ(lines.size(), 7u) << list;
    EXPECT_EQ(lines[0], "Monday June 15, 2026");
    std::set<std::string> seen;
    for (int i = 1; i < 7; ++i) {
      EXPECT_TRUE(names.count(lines[i]))
          << "line " << i + 1 << ": " << lines[i];
      if (lines[i].rfind("Caller ", 0) == 0) {
        EXPECT_TRUE(seen.insert(lines[i]).second) << "twice: " << lines[i];
      }
    }
    lost += kNodes - static_cast<int>(seen.size());
    // The log: the old text without its byte 26, then one whole entry per
    // node in any order, and nothing else.
    const std::string log = dir.Read("work/CALLERS.LOG");
    EXPECT_EQ(log.rfind("earlier\r\n", 0), 0u) << log;
    std::set<int> logged;
    for (size_t at = std::string("earlier\r\n").size(); at < log.size();) {
      int found = 0;
      for (int n = 1; n <= kNodes && found == 0; ++n) {
        const std::string entry = LogEntry("Caller " + std::to_string(n));
        if (log.compare(at, entry.size(), entry) == 0) found = n;
      }
      if (found == 0 || !logged.insert(found).second) break;
      at += LogEntry("Caller " + std::to_string(found)).size();
    }
    torn += kNodes - static_cast<int>(logged.size());
    // No temporary file of any writer, and no lock file, is left over.
    std::set<std::string> door_files;
    for (const auto& [path, entry] : e2e::Snapshot(dir)) {
      EXPECT_EQ(path.find(".natalbox-"), std::string::npos) << path;
      if (path.rfind("door/", 0) == 0) door_files.insert(path);
    }
    EXPECT_EQ(door_files, (std::set<std::string>{"door/natalbox.cfg",
                                                 "door/natalbox.dat"}));
  }
  printf(
      "%d rounds of %d nodes at once: %d callers lost, %d log entries "
      "torn or missing\n",
      kRounds, kNodes, lost, torn);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(torn, 0);
}

// Another node's lock on the door's directory, as the test holds it; not
// handed down to the door it starts.
int HoldLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(flock(fd, LOCK_EX), 0) << path;
  return fd;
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
  const int lock = HoldLock(dir.Path("door"));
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
  const int lock = HoldLock(dir.Path("door"));
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  EXPECT_EQ(Wait(Start(dir, "node1")), 0);
  const double waited = SecondsSince(start);
  close(lock);
  EXPECT_GE(waited, 5.0);
  EXPECT_LT(waited, 10.0);
  EXPECT_NE(dir.Read("door/natalbox.dat").find("Jane Doe"), std::string::npos);
  EXPECT_EQ(dir.Read("work/CALLERS.LOG"), "earlier\r\n" + LogEntry("Jane Doe"));
}

}  // namespace
