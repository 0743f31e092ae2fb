// The editor's redraw keys send the whole screen to the display again; no
// other key does. A break during the save no longer stops it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_file_system.h"
#include "program/program.h"
#include "testing/fake_console.h"
#include "testing/forwarding_file_system.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

using namespace keys;  // NOLINT: the scripts read as key names

// Counts the repaints asked for, with the screens waited on so far.
class RepaintCounter : public FakeConsoleHost {
 public:
  using FakeConsoleHost::FakeConsoleHost;
  void Repaint() override { at_wait.push_back(waits.size()); }
  std::vector<size_t> at_wait;
};

// The exit status of "natalbox /C" on `host` and `fs`.
int RunEditor(ConsoleHost& host, FileSystem& fs) {
  const char* argv[] = {"natalbox", "/C"};
  StdOutBytes out;
  return RunProgram(Platform{fs, host, SystemDate, out}, CommandLine{2, argv},
                    false);
}

TEST(ConfigEditorRedrawTest, OnlyTheRedrawKeysRepaintTheDisplay) {
  const struct {
    std::vector<int> keys;
    std::vector<size_t> repaints;  // the number of key waits before each
  } cases[] = {
      {Keys({"?", kEsc}), {1}},
      {Keys({"fGhIj", kEsc}), {1, 2, 3, 4, 5}},
      // Not accepted, a field, Esc: none.
      {Keys({"xZ", kEsc}), {}},
      {Keys({"a", kEnter, kEsc}), {}},
      {Keys({kF1, kEsc}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    TempDir dir;
    RepaintCounter host(c.keys);
    HostFileSystem disk;
    EXPECT_EQ(RunEditor(host, disk), 0);
    EXPECT_EQ(host.at_wait, c.repaints);
  }
}

TEST(ConfigEditorRedrawTest, ABreakDuringTheSaveStillSavesAndEndsWithZero) {
  TempDir dir;
  dir.Write("natalbox.cfg", "W\r\nD\r\n30\r\nY\r\n5\r\n");
  FakeConsoleHost host(Keys({"c7", kEnter, kEsc}));
  // The break key comes with every write of the save.
  HostFileSystem disk;
  class BreakOnWrite : public ForwardingFileSystem {
   public:
    BreakOnWrite(FileSystem& disk, FakeConsoleHost& host)
        : ForwardingFileSystem(disk), host_(host) {}
    int Write(int handle, const char* buf, int n) override {
      ++writes;
      host_.PressBreak();
      return ForwardingFileSystem::Write(handle, buf, n);
    }
    int writes = 0;

   private:
    FakeConsoleHost& host_;
  } file_system(disk, host);
  EXPECT_EQ(RunEditor(host, file_system), 0);
  EXPECT_EQ(dir.Read("natalbox.cfg"), "W\r\nD\r\n7\r\nY\r\n5\r\n");
  EXPECT_GT(file_system.writes, 0);
}

}  // namespace
