// The harness's own snapshots, checked on changes whose paths are known, so
// that a fault in the file tests is not the harness's.

#include "file_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace e2e {
namespace {

TEST(TempDirTest, SnapshotsTellWhichPathsChanged) {
  TempDir dir;
  dir.Write("a/keep.txt", "same");
  dir.Write("a/edit.txt", "old\r\n");
  dir.Write("gone.txt", "x");
  dir.Write("ro.txt", "r", 0444);
  Tree before = e2e::Snapshot(dir);
  EXPECT_EQ(ChangedPaths(before, e2e::Snapshot(dir)),
            std::vector<std::string>{});

  dir.Write("a/edit.txt", "new\r\n");
  ASSERT_EQ(unlink(dir.Path("gone.txt").c_str()), 0);
  dir.Write("a/b/new.txt", "");
  dir.SetMode("ro.txt", 0644);
  EXPECT_EQ(ChangedPaths(before, e2e::Snapshot(dir)),
            (std::vector<std::string>{"a/b", "a/b/new.txt", "a/edit.txt",
                                      "gone.txt", "ro.txt"}));
  EXPECT_EQ(dir.Read("a/edit.txt"), "new\r\n");
}

// In the temporary directory the environment names, and gone after with
// what it held, a closed directory too.
TEST(TempDirTest, LiesInTmpdirAndLeavesNothing) {
  TempDir outer;
  const char* const old = getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  ASSERT_EQ(setenv("TMPDIR", outer.path().c_str(), 1), 0);
  {
    TempDir inner;
    EXPECT_EQ(inner.path().rfind(outer.path() + "/natalbox-test-", 0), 0u)
        << inner.path();
    inner.Write("closed/file", "x", 0444);
    inner.SetMode("closed", 0);
  }
  if (old != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(outer.List(), "");
}

}  // namespace
}  // namespace e2e
