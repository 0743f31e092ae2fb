/*
 * Runs FileExists against real files in a temporary directory and JoinPath on plain strings. Where
 * a call must end the program, RunToEnd captures the exit status and the report, whose code
 * matches the status and whose address comes from the site passed in.
 */
#include "support/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/config_sites.h"
#include "door/door_sites.h"
#include "host/host_file_system.h"
#include "support/runtime_error.h"
#include "testing/program_end.h"
#include "testing/temp_dir.h"

namespace {

bool Exists(const char* path) {
  HostFileSystem disk;
  return FileExists(disk, path, site::kConfigCheck);
}

TEST(FileExistsTest, EntriesOfEveryKindAndWildcards) {
  TempDir dir;
  dir.Write(".hidden", "x");
  dir.Write("sub/DOOR.SYS", "x");
  EXPECT_TRUE(Exists(".hidden"));
  EXPECT_TRUE(Exists("sub"));
  EXPECT_TRUE(Exists("SUB"));
  EXPECT_TRUE(Exists("sub\\door.sys"));
  EXPECT_TRUE(Exists("sub\\*.SYS"));
  EXPECT_TRUE(Exists("sub\\D??R.sys"));
  EXPECT_FALSE(Exists("sub\\*.dat"));
  EXPECT_FALSE(Exists("missing"));
  // FileExists returns false only for kFileNotFound, so a missing directory must come back from
  // the search as that code too, though opening such a path gives 3.
  EXPECT_FALSE(Exists("nodir\\door.sys"));
  EXPECT_FALSE(Exists(".hidden\\door.sys"));  // a file on the way
  EXPECT_FALSE(Exists(""));
}

// A search that fails is no absence: it ends the run with its code.
TEST(FileExistsTest, FailedSearchEndsTheRun) {
  TempDir dir;
  dir.Write("sub/DOOR.SYS", "x");
  Ending ending = RunToEnd([] {
    // Every descriptor taken: the directory cannot be opened for the search.
    struct Taken {
      std::vector<int> fds;
      ~Taken() {
        for (int fd : fds) close(fd);
      }
    } taken;
    // dup fails once the descriptor limit is reached, which leaves none for the search.
    for (int fd; (fd = dup(0)) >= 0;) taken.fds.push_back(fd);
    Exists("SUB\\door.sys");
  });
  EXPECT_EQ(ending.status, 4);
  EXPECT_EQ(ending.report, "Runtime error 004 at 0313:0007.\r\n");
}

TEST(JoinPathTest, AWholeThatDoesNotFitEndsTheRun) {
  // 250 bytes plus the 5 of "\abcd" make 255 and just fit; "\abcde" makes 256.
  const Str255 dir(std::string(250, 'd'));
  EXPECT_EQ(JoinPath(dir, "\\abcd", site::kSfDoorsRead).view(),
            std::string(250, 'd') + "\\abcd");
  Ending ending =
      RunToEnd([&] { JoinPath(dir, "\\abcde", site::kSfDoorsRead); });
  EXPECT_EQ(ending.status, 3);
  EXPECT_EQ(ending.report, "Runtime error 003 at 0140:0001.\r\n");
}

// A byte 0 ends the host's name there: the whole would name another file.
TEST(JoinPathTest, AByte0EndsTheRun) {
  const std::string nul(1, '\0');
  // The byte is tried inside the directory and as its last character.
  for (const std::string& dir : {"C:\\SF" + nul + "X", "C:\\SF" + nul}) {
    Ending ending = RunToEnd(
        [&] { JoinPath(Str255(dir), "\\door.sys", site::kDoorSysCheck); });
    EXPECT_EQ(ending.status, 3);
    EXPECT_EQ(ending.report, "Runtime error 003 at 0121:0001.\r\n");
  }
  Ending ending = RunToEnd([&] {
    // Here the directory is clean and the name holds the byte, which Joinable looks for
    // separately.
    JoinPath("C:\\SF", "\\door" + nul + ".sys", site::kDoorSysCheck);
  });
  EXPECT_EQ(ending.status, 3);
}

}  // namespace
