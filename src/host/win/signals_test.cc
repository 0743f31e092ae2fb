#include "host/signals.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host/console_host.h"
#include "host/file_system.h"
#include "host/win/control_event.h"
#include "host/win/directory_names.h"

namespace {

DWORD WINAPI CloseEvent(void* result) {
  *static_cast<BOOL*>(result) = OnControlEvent(CTRL_CLOSE_EVENT);
  return 0;
}

// What the other run tells beside it: the handler waited for the hold and
// then asked for the end.
constexpr UINT kWaitedAndEnded = 3;
constexpr UINT kNoWait = 4;

// The other run of the test below: a replacement written during a held
// step, a closed window meanwhile, and the end the system then makes.
TEST(ControlEventHelper, EndDuringAHoldForAnotherTest) {
  char dir[MAX_PATH];
  if (GetEnvironmentVariableA("NATALBOX_END_DIR", dir, sizeof dir) == 0)
    GTEST_SKIP() << "the other run of an ending test";
  HostFileSystem fs;
  int h = -1;
  BOOL result = TRUE;
  HANDLE thread = nullptr;
  bool waited = false;
  {
    const EndingSignalHold hold;
    ASSERT_EQ(fs.OpenReplace(std::string(dir) + "\\LIST.DAT", &h), dos::kOk);
    ASSERT_EQ(fs.Write(h, "new", 3), dos::kOk);
    thread = CreateThread(nullptr, 0, CloseEvent, &result, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    waited = WaitForSingleObject(thread, 300) == WAIT_TIMEOUT;
  }
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  // As the system ends it, the replacement's handle still open.
  TerminateProcess(GetCurrentProcess(),
                   waited && !result ? kWaitedAndEnded : kNoWait);
}

// A closed window during a held step ends the program only once the step
// is done, and its end leaves no new file of the replacement it had open.
TEST(ControlEventTest, AnEndingEventWaitsForTheHoldThenRemovesTheNewFile) {
  char base[MAX_PATH];
  ASSERT_GT(GetTempPathA(sizeof base, base), 0u);
  const std::string dir = std::string(base) + "natalbox-signals-" +
                          std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount64());
  ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string command = std::string("\"") + program +
                        "\" --gtest_filter=*.EndDuringAHoldForAnotherTest";
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION other = {};
  SetEnvironmentVariableA("NATALBOX_END_DIR", dir.c_str());
  const bool started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &start, &other);
  SetEnvironmentVariableA("NATALBOX_END_DIR", nullptr);
  ASSERT_TRUE(started);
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
