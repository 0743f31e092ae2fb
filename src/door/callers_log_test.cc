#include "door/callers_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "host/file_system.h"
#include "host/host_file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/forwarding_file_system.h"
#include "testing/program_end.h"
#include "testing/temp_dir.h"

namespace {

const std::string kEntry =
    "   -------------------------------------------------\r\n"
    "       Natalbox v2.5\r\n"
    "        John Smith Received a Gift!\r\n"
    "   -------------------------------------------------\r\n"
    " \r\n";

class CallersLogTest : public ::testing::Test {
 protected:
  CallersLogTest() {
    config[kWorkPath] = Str255(dir.path()) + std::string_view("\\Work");
  }
  void Append(const char* flag) { Append(flag, disk); }
  void Append(const char* flag, FileSystem& fs) {
    config[kLogFlag] = flag;
    entry = {};
    AppendCallersLog(fs, config, "John Smith", entry);
  }
  TempDir dir;
  HostFileSystem disk;
  Config config;
  LoggedEntry entry;
};

TEST_F(CallersLogTest, OnlyAnExactYSwitchesLoggingOn) {
  struct {
    const char* flag;
    bool logs;
  } cases[] = {{"Y", true},    {"y", true},   {"N", false},  {"", false},
               {"Yes", false}, {" Y", false}, {"Y ", false}, {"n", false}};
  for (const auto& c : cases) {
    dir.Write("Work/CALLERS.LOG", "before\r\n");
    // An ignored flag must not even open the log.
    FaultyFileSystem journal(disk, 0, 0);
    Append(c.flag, journal);
    EXPECT_EQ(dir.Read("Work/CALLERS.LOG"),
              c.logs ? "before\r\n" + kEntry : "before\r\n")
        << "flag '" << c.flag << "'";
    EXPECT_EQ(journal.operations() > 0, c.logs) << "flag '" << c.flag << "'";
  }
}

TEST_F(CallersLogTest, EntryGoesWhereTheEndOfTextMarkStood) {
  const std::string old(200, 'x');
  struct {
    std::string bytes;
    std::string kept;
  } cases[] = {
      {"", ""},
      {"line\r\n", "line\r\n"},
      {"line\r\n\x1A", "line\r\n"},
      {"line\r\n\x1A junk after\x1A\r\n", "line\r\n"},
      // A mark further back than the last 128 bytes is left alone.
      {"early\x1A" + old, "early\x1A" + old},
  };
  for (const auto& c : cases) {
    dir.Write("Work/callers.log", c.bytes);
    Append("Y");
    EXPECT_EQ(dir.Read("Work/callers.log"), c.kept + kEntry);
  }
}

TEST_F(CallersLogTest, MissingLogIsNotCreated) {
  dir.Write("Work/other.txt", "");
  Ending ending = RunToEnd([&] { Append("Y"); });
  EXPECT_EQ(ending.status, -1);
  EXPECT_EQ(ending.report, "");
  EXPECT_EQ(dir.List("Work"), "other.txt ");
}

TEST_F(CallersLogTest, LogThatCannotBeOpenedEndsTheRun) {
  dir.Write("Work/CALLERS.LOG/inside", "a directory in the log's place");
  Ending ending = RunToEnd([&] { Append("Y"); });
  EXPECT_EQ(ending.status, 5);
  EXPECT_EQ(ending.report, "Runtime error 005 at 0150:0001.\r\n");
}

// The entry's write fails, having landed its first half, as on a disk that
// fills up half-way, or all of it; `meanwhile` stands for the BBS writing
// to the log in between. Later writes go through.
class BrokenWrite : public ForwardingFileSystem {
 public:
  BrokenWrite(FileSystem& disk, bool whole, std::function<void()> meanwhile)
      : ForwardingFileSystem(disk),
        whole_(whole),
        meanwhile_(std::move(meanwhile)) {}
  int Write(int handle, const char* buf, int n) override {
    if (done_) return ForwardingFileSystem::Write(handle, buf, n);
    done_ = true;
    EXPECT_EQ(ForwardingFileSystem::Write(handle, buf, whole_ ? n : n / 2), 0);
    if (meanwhile_) meanwhile_();
    return dos::kDiskWriteError;
  }

 private:
  bool whole_;
  std::function<void()> meanwhile_;
  bool done_ = false;
};

// A failed append takes out this run's bytes, and puts the cut end back,
// only while nothing lies after them; what another writer added stays.
TEST_F(CallersLogTest, AFailedAppendIsUndoneOnlyWhileNothingFollows) {
  const std::string half = kEntry.substr(0, kEntry.size() / 2);
  const struct {
    const char* what;
    std::string before;
    bool whole;  // the entry landed whole before its write failed
    bool bbs_writes;
    std::string after;
  } cases[] = {
      {"plain end", "log\r\n", false, false, "log\r\n"},
      {"end mark and more", "log\r\n\x1Atail", false, false, "log\r\n\x1Atail"},
      {"plain end, the BBS wrote after", "log\r\n", false, true,
       "log\r\n" + half + "BBS\r\n"},
      {"end mark, the BBS wrote after", "log\r\n\x1A", false, true,
       "log\r\n" + half + "BBS\r\n"},
      {"landed whole", "log\r\n\x1A", true, false, "log\r\n\x1A"},
      {"landed whole, the BBS wrote after", "log\r\n", true, true,
       "log\r\n" + kEntry + "BBS\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("Work/CALLERS.LOG", c.before);
    BrokenWrite broken(disk, c.whole, [&] {
      if (c.bbs_writes)
        std::ofstream(dir.path() + "/Work/CALLERS.LOG",
                      std::ios::app | std::ios::binary)
            << "BBS\r\n";
    });
    const Ending ending = RunToEnd([&] { Append("Y", broken); });
    EXPECT_EQ(ending.report, "Runtime error 101 at 0150:0003.\r\n");
    EXPECT_EQ(dir.Read("Work/CALLERS.LOG"), c.after);
  }
}

// The entry comes out again with the end it replaced; what another writer
// added after it keeps it there.
TEST_F(CallersLogTest, TakingBackPutsTheOldEndBack) {
  const std::string old(200, 'x');
  const struct {
    std::string bytes;
    std::string added_since;
    bool taken_back;
  } cases[] = {
      {"line\r\n", "", true},
      {"line\r\n\x1A", "", true},
      {"line\r\n\x1A" + old + "\x1A", "", true},
      {"", "", true},
      {"line\r\n\x1A", "the BBS's own line\r\n", false},
  };
  for (const auto& c : cases) {
    dir.Write("Work/CALLERS.LOG", c.bytes);
    Append("Y");
    const std::string logged = dir.Read("Work/CALLERS.LOG") + c.added_since;
    dir.Write("Work/CALLERS.LOG", logged);
    TakeBackCallersLog(disk, entry);
    EXPECT_EQ(dir.Read("Work/CALLERS.LOG"), c.taken_back ? c.bytes : logged)
        << '"' << c.bytes << '"';
  }
}

}  // namespace
