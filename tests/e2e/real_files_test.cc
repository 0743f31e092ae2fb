// The door on files as a Linux machine holds them: special files in a
// file's place, a node directory that may be searched but not listed, names
// that differ only in letter case, paths too long to join, and a standard
// output whose reader is gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "testing/crlf.h"
#include "testing/drop_files.h"

namespace e2e {
namespace {

std::string DoorSys(const std::string& security) {
  // The run's date is 15 June.
  return CrLf(
      DoorSysLines({{10, "John Smith"}, {15, security}, {32, "06-15-70"}}));
}

std::string SfDoors() {
  std::vector<std::string> lines(34, "0");
  lines[1] = "John Smith";
  lines[15] = "3600";
  return CrLf(lines);
}

std::string Config(const std::string& work, const std::string& display,
                   const std::string& minutes = "30") {
  return CrLf({work, display, minutes, "Y", "10"});
}

// A served caller's tree: the door's directory, node1's drop files, the
// work directory with CALLERS.LOG and the display directory.
void LayOut(const TempDir& dir, const std::string& security = "20") {
  dir.Write("node1/DOOR.SYS", DoorSys(security));
  dir.Write("node1/SFDOORS.DAT", SfDoors());
  dir.Write("door/natalbox.cfg", Config(dir.Path("work"), dir.Path("display")));
  dir.Write("door/natalbox.dat",
            CrLf({"Sunday June 14, 2026", "Someone", "0", "0", "0", "0", "0"}));
  dir.Write("work/CALLERS.LOG", "earlier\r\n");
  dir.MakeDir("display");
}

struct Outcome {
  int status;
  std::string out;
  std::vector<std::string> changed;
};

Outcome RunDoor(const TempDir& dir, const std::string& drop,
                bool as_user = false) {
  Tree before = e2e::Snapshot(dir);
  PlainRun run = RunWithoutTerminal(
      {.args = {drop}, .cwd = dir.Path("door"), .as_user = as_user},
      std::nullopt);
  return {run.status, run.out, ChangedPaths(before, e2e::Snapshot(dir))};
}

std::string Report(int code, const char* place) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", code, place);
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Puts a special file at `relative`, in place of what LayOut wrote.
void PutSpecial(const TempDir& dir, const std::string& relative,
                const std::string& kind) {
  const std::string path = dir.Path(relative);
  ASSERT_EQ(unlink(path.c_str()), 0);
  if (kind == "fifo") {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else if (kind == "device") {
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
  } else if (kind == "socket") {
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(sock);  // the socket file stays
  } else if (kind == "directory") {
    dir.MakeDir(relative);
  } else {
    ASSERT_EQ(symlink("nowhere", path.c_str()), 0);  // dangling
  }
}

// Only regular files are read or rewritten: whatever else stands in a
// file's place ends the run at once with its code, and nothing changes.
TEST(RealFilesTest, SpecialFileInAFilesPlace) {
  const struct {
    const char* file;
    const char* site;  // of the read that meets it
  } files[] = {
      {"node1/DOOR.SYS", "0120"},
      {"node1/SFDOORS.DAT", "0140"},
      {"door/natalbox.cfg", "0310"},
      {"door/natalbox.dat", "0130"},
  };
  const struct {
    const char* kind;
    int code;
  } kinds[] = {{"fifo", 5},
               {"device", 5},
               {"socket", 5},
               {"directory", 5},
               {"dangling", 2}};
  for (const auto& f : files) {
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(f.file) + " as " + k.kind);
      TempDir dir;
      LayOut(dir);
      PutSpecial(dir, f.file, k.kind);
      Outcome run = RunDoor(dir, dir.Path("node1"));
      EXPECT_EQ(run.status, k.code);
      EXPECT_TRUE(EndsWith(
          run.out, Report(k.code, (std::string(f.site) + ":0001").c_str())))
          << run.out;
      EXPECT_EQ(run.changed, std::vector<std::string>{});
    }
  }
}

// A node directory of mode 311: its owner may enter and write it, not
// list it. The drop files are found by their names and the time is granted.
TEST(RealFilesTest, DropDirectorySearchableButNotListable) {
  SKIP_UNLESS_USER_RUN();
  TempDir dir;
  LayOut(dir);
  GiveToRunUser(dir);
  dir.SetMode("node1", 0311);
  Outcome run = RunDoor(dir, dir.Path("node1"), /*as_user=*/true);
  dir.SetMode("node1", 0755);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.changed,
            (std::vector<std::string>{
                "display/sfbday.BBS", "display/sfbday.clr", "door/natalbox.dat",
                "node1/SFDOORS.DAT", "work/CALLERS.LOG"}));
  EXPECT_NE(dir.Read("node1/SFDOORS.DAT").find("\r\n1800\r\n"),
            std::string::npos);
}

// Names that differ only in letter case: every spelling the program uses
// reaches the first in byte order, the same file for the door and the
// editor, whichever spelling exists exactly.
TEST(RealFilesTest, CaseTwinsReachOneFile) {
  TempDir dir;
  LayOut(dir);
  dir.Write("door/NATALBOX.CFG",
            Config(dir.Path("work"), dir.Path("display"), "45"));
  // Read instead of DOOR.SYS, this one would be no birthday.
  std::string twin_door = DoorSys("20");
  twin_door.replace(twin_door.find("06-15-70"), 8, "01-01-70");
  dir.Write("node1/door.sys", twin_door);
  std::string twin_sf = SfDoors();
  dir.Write("node1/sfdoors.dat", twin_sf);
  Outcome run = RunDoor(dir, dir.Path("node1"));
  EXPECT_EQ(run.status, 0) << run.out;
  // NATALBOX.CFG's 45 minutes, into SFDOORS.DAT; the twins stay.
  EXPECT_NE(dir.Read("node1/SFDOORS.DAT").find("\r\n2700\r\n"),
            std::string::npos);
  EXPECT_EQ(dir.Read("node1/sfdoors.dat"), twin_sf);
  EXPECT_EQ(dir.Read("door/natalbox.cfg"),
            Config(dir.Path("work"), dir.Path("display")));
  for (const std::string& path : run.changed)
    EXPECT_NE(path, "node1/sfdoors.dat");
}

// A joined path longer than a Str255 holds ends the run with code 3 before
// anything is changed; no shortened name reaches another file.
TEST(RealFilesTest, PathTooLongToJoin) {
  const struct {
    const char* what;
    bool long_drop, long_work, long_display;
    const char* security;  // 5 is below the minimum: a greeting alone
    const char* place;     // a greeting writes sfbday.BBS first, a gift .clr
  } cases[] = {
      {"drop-file directory", true, false, false, "20", "0121:0001"},
      {"work directory", false, true, false, "20", "0151:0001"},
      {"display directory, greeting", false, false, true, "5", "0210:0001"},
      {"display directory, gift", false, false, true, "20", "0220:0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Long names that exist: only the joined name does not fit.
    const std::string deep(250 - dir.path().size(), 'd');
    dir.MakeDir(deep);
    LayOut(dir, c.security);
    std::string drop = dir.Path("node1");
    if (c.long_drop) {
      dir.Write(deep + "/DOOR.SYS", DoorSys("20"));
      dir.Write(deep + "/SFDOORS.DAT", SfDoors());
      drop = dir.Path(deep);
    }
    dir.Write("door/natalbox.cfg",
              Config(c.long_work ? dir.Path(deep) : dir.Path("work"),
                     c.long_display ? dir.Path(deep) : dir.Path("display")));
    if (c.long_work) dir.Write(deep + "/CALLERS.LOG", "earlier\r\n");
    Outcome run = RunDoor(dir, drop);
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(EndsWith(run.out, Report(3, c.place))) << run.out;
    // Every path is joined before anything is changed: no grant, no
    // bulletin, never a file of a cut name.
    EXPECT_TRUE(run.changed.empty());
  }
}

// Standard output is a pipe whose reader has gone: the run ends with write
// fault 160, not a death by SIGPIPE, before it changes anything.
TEST(RealFilesTest, BrokenStandardOutputPipe) {
  TempDir dir;
  LayOut(dir);
  Tree before = e2e::Snapshot(dir);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  // The program starts with SIGPIPE at its default, as a BBS may leave it.
  const pid_t pid = StartWithoutTerminal(
      {.args = {dir.Path("node1")}, .cwd = dir.Path("door")}, pipe_fds[1]);
  close(pipe_fds[1]);
  EXPECT_EQ(WaitForExit(pid, 10000), 160);
  EXPECT_EQ(ChangedPaths(before, e2e::Snapshot(dir)),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
