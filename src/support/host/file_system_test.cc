#include "support/host/file_system.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/temp_dir.h"

namespace {

// Which file a DOS path reaches: the content of the one opened.
std::string Reach(const char* path) {
  int h = -1;
  int err = HostFiles().OpenRead(path, &h);
  if (err != dos::kOk) return "error " + std::to_string(err);
  char buf[64];
  int got = 0;
  HostFiles().Read(h, buf, sizeof buf, &got);
  HostFiles().Close(h);
  return std::string(buf, got);
}

TEST(PathResolutionTest, ExactThenFoldedThenFirstInByteOrder) {
  TempDir dir;
  dir.Write("Drop/DOOR.SYS", "upper");
  dir.Write("Drop/door.sys", "lower");
  dir.Write("Drop/Door.Sys", "mixed");
  dir.Write("Drop/SFDOORS.DAT", "sf");
  dir.Write("Work/Sub/Log.txt", "deep");
  dir.Write("plain", "file");
  struct {
    const char* path;
    std::string reached;
  } cases[] = {
      {"Drop\\door.sys", "lower"},  // an exact match wins
      {"Drop\\DOOR.SYS", "upper"},
      {"drop\\DOOR.sys", "upper"},  // of several, the first in byte order
      {"DROP\\sfdoors.dat", "sf"},
      {"drop/SfDoors.Dat", "sf"},  // slashes are separators too
      {"work\\SUB\\log.TXT", "deep"},
      {"drop\\\\sfdoors.dat", "sf"},  // a doubled separator is passed on
      {"drop\\missing", "error 2"},
      {"nodir\\door.sys", "error 3"},
      {"plain\\door.sys", "error 3"},  // a file where a directory should be
      {"drop", "error 5"},             // a directory read as a file
  };
  for (const auto& c : cases) EXPECT_EQ(Reach(c.path), c.reached) << c.path;
}

TEST(ReplaceTest, WritesTheExistingNameAndLeavesNoTemporaryFile) {
  TempDir dir;
  dir.Write("SFBDAY.BBS", "old content that is longer");
  int h = -1;
  ASSERT_EQ(HostFiles().OpenReplace("sfbday.bbs", &h), dos::kOk);
  ASSERT_EQ(HostFiles().Write(h, "new", 3), dos::kOk);
  // Until the close the old file stands whole.
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "old content that is longer");
  ASSERT_EQ(HostFiles().Close(h), dos::kOk);
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "new");
  EXPECT_EQ(dir.List(), "SFBDAY.BBS ");

  ASSERT_EQ(HostFiles().OpenReplace("SFBDAY.BBS", &h), dos::kOk);
  ASSERT_EQ(HostFiles().Write(h, "torn", 4), dos::kOk);
  HostFiles().Discard(h);
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "new");
  EXPECT_EQ(dir.List(), "SFBDAY.BBS ");
}

TEST(ReplaceTest, ThroughALinkReplacesItsTarget) {
  TempDir dir;
  dir.Write("real/sfdoors.dat", "old");
  symlink("real/sfdoors.dat", "SFDOORS.DAT");
  int h = -1;
  ASSERT_EQ(HostFiles().OpenReplace("sfdoors.dat", &h), dos::kOk);
  ASSERT_EQ(HostFiles().Write(h, "new", 3), dos::kOk);
  ASSERT_EQ(HostFiles().Close(h), dos::kOk);
  EXPECT_EQ(dir.Read("real/sfdoors.dat"), "new");
  struct stat st;
  ASSERT_EQ(lstat("SFDOORS.DAT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
