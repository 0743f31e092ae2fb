// The editor's redraw keys send the whole screen to the display again; no
// other key does. A break during the save no longer stops it.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "config/config_editor.h"
#include "support/host/console_host.h"
#include "testing/faulty_file_system.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace {

// Counts the repaints asked for, with the screens waited on so far.
class RepaintCounter : public ScriptedConsole {
 public:
  using ScriptedConsole::ScriptedConsole;
  void Repaint() override { at_wait.push_back(waits().size()); }
  std::vector<size_t> at_wait;
};

TEST(ConfigEditorRedrawTest, OnlyTheRedrawKeysRepaintTheDisplay) {
  const struct {
    std::string keys;
    std::vector<size_t> repaints;  // the number of key waits before each
  } cases[] = {
      {"?\x1b", {1}},
      {"fGhIj\x1b", {1, 2, 3, 4, 5}},
      // Not accepted, a field, Esc: none.
      {"xZ\x1b", {}},
      {"a\r\x1b", {}},
      {"\x1bOP\x1b", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    TempDir dir;
    RepaintCounter console(c.keys);
    Config config;
    int status = -1;
    try {
      ConfigEditor(config);
    } catch (const ProgramEnded& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.at_wait, c.repaints);
  }
}

TEST(ConfigEditorRedrawTest, ABreakDuringTheSaveStillSavesAndEndsWithZero) {
  TempDir dir;
  dir.Write("natalbox.cfg", "W\r\nD\r\n30\r\nY\r\n5\r\n");
  // The break key comes with every write of the save.
  class BreakOnWrite : public FaultyFileSystem {
   public:
    BreakOnWrite() : FaultyFileSystem(Fs(), -1, 0) {}
    int Write(int handle, const char* buf, int n) override {
      raise(SIGINT);
      return FaultyFileSystem::Write(handle, buf, n);
    }
  } file_system;
  SetFileSystem(&file_system);
  InstallBreakKey();
  ScriptedConsole console("c7\r\x1b");
  Config config;
  int status = -1;
  try {
    ConfigEditor(config);
  } catch (const ProgramEnded& end) {
    status = end.status;
  }
  SetFileSystem(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("natalbox.cfg"), "W\r\nD\r\n7\r\nY\r\n5\r\n");
  EXPECT_TRUE(file_system.journal().size() > 0);
}

}  // namespace
