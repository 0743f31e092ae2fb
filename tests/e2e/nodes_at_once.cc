/*
 * Lays out one door directory shared by several nodes, runs the door on all of them together and
 * judges what they left behind. A caller's index ties the steps together: callers[i] belongs to
 * directory node<i+1>, which the layout fills, the run hands to the door and the count reads back.
 * The count must wait until every node has exited, since a file still being written could look
 * torn. It sets drop file, log and list against each other, reporting failures itself besides
 * returning totals.
 */
#include "nodes_at_once.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <algorithm>
#include <map>
#include <set>

#include "program_run.h"
#include "testing/crlf.h"

namespace e2e {
namespace {

std::string NodeName(int n) { return "node" + std::to_string(n); }

// A file's CR LF lines; false when bytes follow the last line end.
bool SplitLines(const std::string& bytes, std::vector<std::string>* lines) {
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines->push_back(bytes.substr(start, end - start));
  // "a\r\nb" gives the line "a" and false, as start is 3 of 4 bytes; empty input gives no lines
  // and true.
  return start == bytes.size();
}

}  // namespace

std::string CallersLogEntry(const std::string& name) {
  const std::string rule =
      "   -------------------------------------------------\r\n";
  return rule + "       Natalbox v2.5\r\n        " + name +
         " Received a Gift!\r\n" + rule + " \r\n";
}

void LayCallers(const TempDir& dir, const ServedTree& tree,
                const std::vector<std::string>& callers) {
  LayOut(dir, tree);
  for (size_t i = 0; i < callers.size(); ++i) {
    // Only node and name differ from the tree, so a name given twice becomes one caller on two
    // nodes.
    ServedTree node = tree;
    node.node = NodeName(static_cast<int>(i) + 1);
    node.name = callers[i];
    LayNode(dir, node);
  }
}

std::vector<int> RunNodesAtOnce(const std::string& door_dir, int nodes) {
  const std::string root = std::filesystem::path(door_dir).parent_path();
  std::vector<pid_t> pids;
  for (int n = 1; n <= nodes; ++n) {
    pids.push_back(StartWithoutTerminal(
        {.args = {root + "/" + NodeName(n)}, .cwd = door_dir}));
  }
  // Waiting starts only after the last node is started; waiting inside the loop above would run
  // them one by one.
  std::vector<int> statuses;
  for (pid_t pid : pids) statuses.push_back(WaitForExit(pid));
  return statuses;
}

int HoldLock(const std::string& path) {
  // The lock lasts until the caller closes the descriptor. O_CLOEXEC keeps a door started
  // meanwhile from inheriting it across exec and holding the lock past that close.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(flock(fd, LOCK_EX), 0) << path;
  return fd;
}

NodeCount CountServed(const TempDir& dir, const ServedTree& tree,
                      const std::vector<std::string>& callers,
                      const std::vector<std::string>& kept) {
  NodeCount count;
  std::set<std::string> distinct(callers.begin(), callers.end());
  // Each node's SFDOORS.DAT: as the BBS wrote it, or with the time alone
  // changed.
  std::map<std::string, int> granted;
  for (size_t i = 0; i < callers.size(); ++i) {
    const std::string path = NodeName(static_cast<int>(i) + 1) + "/SFDOORS.DAT";
    const std::vector<std::string> before =
        CallerSfDoors(callers[i], tree.sf_doors_lines);
    const std::string bytes = dir.Read(path);
    // An untouched file is no grant; a caller whom no node granted fails the check of grants
    // below.
    if (bytes == CrLf(before)) continue;
    std::vector<std::string> lines;
    // The size limits keep lines[15] valid and the comparison below inside `before`.
    const bool whole = SplitLines(bytes, &lines) && lines.size() >= 16 &&
                       lines.size() <= before.size() && lines[15] == "1800";
    if (whole) lines[15] = before[15];
    if (!whole || !std::equal(lines.begin(), lines.end(), before.begin())) {
      ADD_FAILURE() << path << " torn:\n" << bytes;
      ++count.torn;
      continue;
    }
    ++granted[callers[i]];
  }
  // The log: the old text without its end mark, then one whole entry per
  // grant in any order, and nothing else.
  std::map<std::string, int> logged;
  const std::string log = dir.Read("work/CALLERS.LOG");
  // A log without new entries may still carry its end mark, which the walk below would take for
  // torn text.
  if (log != *tree.log) {
    const std::string old = tree.log->substr(0, tree.log->find('\x1A'));
    size_t at = log.rfind(old, 0) == 0 ? old.size() : std::string::npos;
    while (at != std::string::npos && at < log.size()) {
      // The text after the name keeps "Caller 1" from matching an entry of "Caller 12".
      auto hit = std::find_if(distinct.begin(), distinct.end(), [&](auto& n) {
        return log.compare(at, CallersLogEntry(n).size(), CallersLogEntry(n)) ==
               0;
      });
      if (hit == distinct.end()) break;
      ++logged[*hit];
      at += CallersLogEntry(*hit).size();
    }
    if (at != log.size()) {
      ADD_FAILURE() << "CALLERS.LOG torn:\n" << log;
      ++count.torn;
    }
  }
  // The list: today's, whole, each caller once, the names it held kept.
  if (!dir.Has(InDoor(tree, "natalbox.dat"))) {
    ADD_FAILURE() << "no natalbox.dat";
    count.lost += static_cast<int>(distinct.size());
    return count;
  }
  std::vector<std::string> lines;
  const std::string list = dir.Read(InDoor(tree, "natalbox.dat"));
  if (!SplitLines(list, &lines) || lines.size() != 7) {
    ADD_FAILURE() << "natalbox.dat torn:\n" << list;
    ++count.torn;
    // Keeps the indexes below valid after a torn list.
    lines.resize(7);
  }
  EXPECT_EQ(lines[0], "Monday June 15, 2026");
  std::map<std::string, int> listed;
  for (int i = 1; i < 7; ++i) {
    ++listed[lines[i]];
    EXPECT_TRUE(distinct.contains(lines[i]) || lines[i] == "Not Used" ||
                lines[i] == "0" ||
                std::find(kept.begin(), kept.end(), lines[i]) != kept.end())
        << "line " << i + 1 << ": " << lines[i];
  }
  for (const std::string& name : kept)
    EXPECT_EQ(listed[name], 1) << name << " of today's list:\n" << list;
  for (const std::string& name : distinct) {
    EXPECT_EQ(listed[name], 1) << name << " in the list:\n" << list;
    EXPECT_EQ(granted[name], 1) << name << "'s grants";
    EXPECT_EQ(logged[name], granted[name]) << name << "'s log entries";
    count.lost += listed[name] == 0;
    // Adds one per caller, however many of the three records show a repeat.
    count.twice += granted[name] > 1 || logged[name] > 1 || listed[name] > 1;
  }
  // No new file of any writer, and no lock file, is left over.
  std::set<std::string> door_files;
  for (const auto& [path, entry] : e2e::Snapshot(dir)) {
    EXPECT_EQ(path.find(".natalbox-"), std::string::npos) << path;
    if (path.rfind(InDoor(tree, ""), 0) == 0) door_files.insert(path);
  }
  EXPECT_EQ(door_files, (std::set<std::string>{InDoor(tree, "natalbox.cfg"),
                                               InDoor(tree, "natalbox.dat")}));
  return count;
}

}  // namespace e2e
