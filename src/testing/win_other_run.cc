// Another run of the door's Windows host, for the host's tests, which start
// it through OtherRunCommand (testing/other_run.h):
//   win_other_run lock PATH WAIT_MS  takes the lock, says "held CODE" and
//                                    keeps it until a byte comes in
//   win_other_run replace PATH       opens a replacement of PATH, writes
//                                    to it, says "open CODE" and waits so
//   win_other_run end DIR            writes a replacement in DIR during a
//                                    hold and has its window closed then
// Its exit status: 0, kUsage on a wrong command line, and for "end" the
// two outcomes below.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_file_system.h"
#include "host/signals.h"
#include "host/win/control_event.h"

namespace {

constexpr int kUsage = 2;
// What "end" tells: the handler waited for the hold and then asked for the
// end, or it went on during the hold.
constexpr UINT kWaitedAndEnded = 3;
constexpr UINT kNoWait = 4;

void Say(const char* what, int code) {
  printf("%s %d\n", what, code);
  fflush(stdout);
}

void WaitForAByte() {
  char byte;
  DWORD got = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr);
}

DWORD WINAPI CloseEvent(void* result) {
  *static_cast<BOOL*>(result) = OnControlEvent(CTRL_CLOSE_EVENT);
  return 0;
}

// The end the system makes after the handler: the replacement's handle
// still open.
int EndDuringAHold(const std::string& dir) {
  HostFileSystem fs;
  int h = -1;
  BOOL result = TRUE;
  HANDLE thread = nullptr;
  bool waited = false;
  {
    const EndingSignalHold hold;
    if (fs.OpenReplace(dir + "\\LIST.DAT", &h) != dos::kOk ||
        fs.Write(h, "new", 3) != dos::kOk)
      return kUsage;
    thread = CreateThread(nullptr, 0, CloseEvent, &result, 0, nullptr);
    if (thread == nullptr) return kUsage;
    waited = WaitForSingleObject(thread, 300) == WAIT_TIMEOUT;
  }
  WaitForSingleObject(thread, 5000);
  TerminateProcess(GetCurrentProcess(),
                   waited && !result ? kWaitedAndEnded : kNoWait);
  return kNoWait;
}

}  // namespace

int main(int argc, char** argv) {
  HostFileSystem fs;
  int h = -1;
  if (argc == 4 && strcmp(argv[1], "lock") == 0) {
    const int err = fs.OpenLock(argv[2], atoi(argv[3]), &h);
    Say("held", err);
    WaitForAByte();
    if (err == dos::kOk) fs.Close(h);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "replace") == 0) {
    int err = fs.OpenReplace(argv[2], &h);
    if (err == dos::kOk) err = fs.Write(h, "new", 3);
    Say("open", err);
    WaitForAByte();
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "end") == 0) return EndDuringAHold(argv[2]);
  fprintf(stderr, "usage: win_other_run lock|replace|end ...\n");
  return kUsage;
}
