#ifndef NATALBOX_TESTING_SERVED_TREE_H_
#define NATALBOX_TESTING_SERVED_TREE_H_

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/crlf.h"
#include "testing/drop_files.h"
#include "testing/temp_dir.h"

// DOOR.SYS of a caller as BBS software writes it; the door reads lines 10,
// 15 and 32.
inline std::vector<std::string> CallerDoorSys(const std::string& name,
                                              const std::string& security,
                                              const std::string& birth) {
  return DoorSysLines({{1, "COM1:"},
                       {2, "38400"},
                       {10, name},
                       {11, "Springfield"},
                       {15, security},
                       {18, "3600"},
                       {20, "GR"},
                       {23, ""},
                       {31, "C:\\SF\\FILES"},
                       {32, birth}});
}

// SFDOORS.DAT as the BBS writes it, 34 lines or `count` when more; line 16
// is the time.
inline std::vector<std::string> CallerSfDoors(const std::string& name,
                                              int count = 34) {
  std::vector<std::string> lines = {"1",  name,    "JOHN", "Springfield",
                                    "20", "38400", "1"};
  while (static_cast<int>(lines.size()) < count) lines.push_back("0");
  lines[15] = "3600";
  return lines;
}

// A BBS tree with a caller whose birthday is 15 June: a node's drop files,
// the work directory with CALLERS.LOG, the display directory, and the
// door's own directory with its settings. Each field is a variation a test
// hands it; the defaults are a BBS the door has not yet run on.
struct ServedTree {
  std::string node = "node1";
  std::string door = "door";  // "": the tree's own directory
  std::string name = "John Smith";
  std::string security = "20";
  std::string birth = "06-15-70";
  int sf_doors_lines = 34;
  std::string minutes = "30";
  std::string log_flag = "Y";
  std::string min_security = "10";
  // Each file's bytes; none: the file is not there.
  std::optional<std::string> log = "   earlier caller\r\n";
  std::optional<std::string> plain = std::nullopt;   // sfbday.BBS
  std::optional<std::string> colour = std::nullopt;  // sfbday.clr
  std::optional<std::string> list = std::nullopt;    // natalbox.dat
};

// The tree after the door has served an earlier day: that caller's
// bulletins, a log that ends in its end mark, yesterday's list, and an
// SFDOORS.DAT longer than the door reads, so that a run can be seen to
// leave each file old or new.
inline ServedTree UsedTree() {
  return {.name = "Jane Doe",
          .birth = "06-15-80",
          .sf_doors_lines = 40,
          .log = "earlier\r\n\x1A",
          .plain = "an older plain bulletin",
          .colour = "an older colour bulletin",
          .list = CrLf({"Sunday June 14, 2026", "Someone", "Not Used", "0", "0",
                        "0", "0"})};
}

// A path of the tree's door directory.
inline std::string InDoor(const ServedTree& tree, const std::string& name) {
  return tree.door.empty() ? name : tree.door + "/" + name;
}

// The files a run that serves the caller writes, sorted.
inline std::vector<std::string> ServedFiles(const ServedTree& tree) {
  std::vector<std::string> files = {
      "display/sfbday.BBS", "display/sfbday.clr", InDoor(tree, "natalbox.dat"),
      tree.node + "/SFDOORS.DAT", "work/CALLERS.LOG"};
  std::sort(files.begin(), files.end());
  return files;
}

// The node's drop files alone, for another node on the same tree.
inline void LayNode(const TempDir& dir, const ServedTree& tree) {
  dir.Write(tree.node + "/DOOR.SYS",
            CrLf(CallerDoorSys(tree.name, tree.security, tree.birth)));
  dir.Write(tree.node + "/SFDOORS.DAT",
            CrLf(CallerSfDoors(tree.name, tree.sf_doors_lines)));
}

// Writes the tree's files over what the directory holds; what the tree
// leaves out is left as it is.
inline void LayOut(const TempDir& dir, const ServedTree& tree) {
  LayNode(dir, tree);
  dir.Write(InDoor(tree, "natalbox.cfg"),
            CrLf({dir.Path("work"), dir.Path("display"), tree.minutes,
                  tree.log_flag, tree.min_security}));
  if (tree.list) dir.Write(InDoor(tree, "natalbox.dat"), *tree.list);
  dir.MakeDir("work");
  if (tree.log) dir.Write("work/CALLERS.LOG", *tree.log);
  dir.MakeDir("display");
  if (tree.plain) dir.Write("display/sfbday.BBS", *tree.plain);
  if (tree.colour) dir.Write("display/sfbday.clr", *tree.colour);
}

// The bytes of files under the directory by their path in it: of every
// regular file, or of `paths` alone, one that is not there as "missing".
using FileBytes = std::map<std::string, std::string>;
inline FileBytes ReadFiles(const TempDir& dir,
                           const std::vector<std::string>& paths = {}) {
  namespace fs = std::filesystem;
  FileBytes files;
  for (const std::string& path : paths)
    files[path] = dir.Has(path) ? dir.Read(path) : "missing";
  if (!paths.empty()) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    if (!e.is_regular_file()) continue;
    const std::string path = fs::relative(e.path(), dir.path()).string();
    files[path] = dir.Read(path);
  }
  return files;
}

#endif  // NATALBOX_TESTING_SERVED_TREE_H_
