// The console's control events stand for the signals: Ctrl-C and
// Ctrl-Break are the break key, a closed window, a logoff or a shutdown end
// the program with the console given back and the new file of a
// replacement removed. The handler runs on a thread of its own.

#include "host/signals.h"

#include <windows.h>

#include "host/file_system.h"
#include "host/terminal.h"

namespace {

BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    NoteBreakKey();
    return TRUE;
  }
  RemoveReplacementFiles();
  SuspendTerminal();
  return FALSE;  // the system ends the process
}

}  // namespace

void InstallBreakKey() { SetConsoleCtrlHandler(OnControl, TRUE); }

// The one handler serves the ending events as well.
void InstallSignalHandlers() {}
