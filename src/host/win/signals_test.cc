#include "host/signals.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/console_host.h"
#include "host/win/control_event.h"
#include "testing/directory_names.h"
#include "testing/other_run.h"

namespace {

// What the other run tells (src/testing/win_other_run.cc): the handler
// waited for the hold and then asked for the end.
constexpr DWORD kWaitedAndEnded = 3;
constexpr DWORD kNoWait = 4;

// A closed window during a held step ends the program only once the step
// is done, and its end leaves no new file of the replacement it had open.
TEST(ControlEventTest, AnEndingEventWaitsForTheHoldThenRemovesTheNewFile) {
  char base[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof base, base), 0u);
  const std::string dir = std::string(base) + "natalbox-signals-" +
                          std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount64());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  std::string command = OtherRunCommand("end \"" + dir + "\"");
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION other = {};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE,
                             0, nullptr, nullptr, &start, &other));
  ASSERT_EQ(WaitForSingleObject(other.hProcess, 20000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(other.hProcess, &status);
  CloseHandle(other.hProcess);
  CloseHandle(other.hThread);
  const std::string left = DirectoryNames(dir);
  RemoveDirectoryA(dir.c_str());
  EXPECT_EQ(status, kWaitedAndEnded) << "not " << kNoWait << ", the handler "
                                     << "going on during the hold";
  EXPECT_EQ(left, "");
}

// Ctrl-C and Ctrl-Break are the break key, for the console to take, until
// it is ignored; the program goes on.
TEST(ControlEventTest, TheBreakEventsAreTheBreakKey) {
  ConsoleHost& console = TerminalConsoleHost();
  EXPECT_FALSE(console.TakeBreak());
  EXPECT_TRUE(OnControlEvent(CTRL_C_EVENT));
  EXPECT_TRUE(console.TakeBreak());
  EXPECT_FALSE(console.TakeBreak());
  EXPECT_TRUE(OnControlEvent(CTRL_BREAK_EVENT));
  EXPECT_TRUE(console.TakeBreak());
  console.IgnoreBreak();
  EXPECT_TRUE(OnControlEvent(CTRL_BREAK_EVENT));
  EXPECT_FALSE(console.TakeBreak());
}

}  // namespace
