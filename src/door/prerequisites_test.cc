#include "door/prerequisites.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/host_file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/forwarding_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temp_dir.h"

namespace {

std::string Shown(const Finding& finding) {
  if (finding.met()) return "met";
  if (finding.end.status == 0)
    return "screen " + std::to_string(static_cast<int>(finding.screen));
  // Without its full stop and line end.
  return std::string(FormatReport(finding.end).view().substr(0, 30));
}

// Each check of the list says what the run would meet: nothing, its
// screen, or its run-time error with the code and site it reports.
TEST(PrerequisitesTest, EachCheckSaysWhatTheRunWouldMeet) {
  const std::string long_dir(250, 'd');
  const struct {
    const char* what;
    const char* drop_dir;
    bool files;   // the drop files and the settings are there
    int fail_at;  // 0: nothing fails
    const char* door_sys;
    const char* sf_doors;
    const char* config;
  } cases[] = {
      {"all there", "node", true, 0, "met", "met", "met"},
      {"none there", "node", false, 0, "screen 1", "screen 2", "screen 3"},
      {"a failed search", "node", true, 1, "Runtime error 005 at 0121:0007",
       "met", "met"},
      {"too long to join", nullptr, true, 0, "Runtime error 003 at 0121:0001",
       "Runtime error 003 at 0143:0001", "met"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    if (c.files) {
      disk.Put("node/DOOR.SYS", "");
      disk.Put("node/SFDOORS.DAT", "");
      disk.Put("natalbox.cfg", "");
    }
    FaultyFileSystem fs(disk, c.fail_at, dos::kAccessDenied);
    const Str255 drop = c.drop_dir ? Str255(c.drop_dir) : Str255(long_dir);
    RunState run;
    EXPECT_EQ(Shown(kPrerequisites[0](fs, drop, run)), c.door_sys);
    EXPECT_EQ(Shown(kPrerequisites[1](fs, drop, run)), c.sf_doors);
    EXPECT_EQ(Shown(kPrerequisites[2](fs, drop, run)), c.config);
    if (c.drop_dir != nullptr) {
      EXPECT_EQ(run.door_sys, "node\\DOOR.SYS");
      EXPECT_EQ(run.sf_doors, "node\\SFDOORS.DAT");
    }
  }
}

// A host that matches names without regard to case only by listing a
// directory, as wine does: where the drop directory may be searched but
// not listed, only a name spelt as on disk is found, any other refused.
class UnlistedDrop : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int Exists(std::string_view path) override {
    if (path.starts_with("node\\") && path != "node\\DOOR.SYS" &&
        path != "node\\SFDOORS.DAT")
      return dos::kAccessDenied;
    return ForwardingFileSystem::Exists(path);
  }
};

// The BBS writes its drop files in upper case: the run asks for them so.
TEST(PrerequisitesTest, TheDropFilesAreAskedForAsTheBbsWritesThem) {
  MemoryFileSystem disk;
  disk.Put("node/DOOR.SYS", "");
  disk.Put("node/SFDOORS.DAT", "");
  UnlistedDrop fs(disk);
  RunState run;
  EXPECT_EQ(Shown(kPrerequisites[0](fs, Str255("node"), run)), "met");
  EXPECT_EQ(Shown(kPrerequisites[1](fs, Str255("node"), run)), "met");
}

// Before a caller is served: the display directory at the first
// bulletin's site, then the log's path for a caller who gets time.
TEST(PrerequisitesTest, TheServingPathsAreCheckedAsTheirStepsReport) {
  const std::string long_work(250, 'w');
  const struct {
    const char* what;
    const char* display;
    const char* work;
    const char* greeting;
    const char* gift;
  } cases[] = {
      {"both there", "display", "work", "met", "met"},
      {"no display directory", "missing", "work",
       "Runtime error 003 at 0210:0001", "Runtime error 003 at 0220:0001"},
      {"an empty display path", "", "work", "Runtime error 003 at 0210:0001",
       "Runtime error 003 at 0220:0001"},
      {"a work path too long to join", "display", long_work.c_str(), "met",
       "Runtime error 003 at 0151:0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.MakeDir("display");
    HostFileSystem fs;
    Config config;
    config[kDisplayPath] = c.display;
    config[kWorkPath] = c.work;
    config[kLogFlag] = "Y";
    EXPECT_EQ(
        Shown(CheckServingPaths(fs, config, BulletinVariant::GreetingOnly)),
        c.greeting);
    EXPECT_EQ(Shown(CheckServingPaths(fs, config, BulletinVariant::WithGift)),
              c.gift);
  }
}

}  // namespace
