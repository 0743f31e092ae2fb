// The console's control events stand for the signals: Ctrl-C and
// Ctrl-Break are the break key; a closed window, a logoff or a shutdown
// end the program, with the console given back and the new file of a
// replacement removed once the program holds either. The handler runs on a
// thread of its own while the program's thread goes on.

#include "host/signals.h"

#include <windows.h>

#include "host/terminal.h"
#include "host/win/control_event.h"

namespace {

// Set by the program's thread, read by the handler's.
volatile LONG ending_installed = 0;
// Held by an EndingSignalHold, and by an ending event for good: the
// program's next hold then waits for the end.
constinit SRWLOCK ending_lock = SRWLOCK_INIT;
// The program's thread alone counts its holds.
constinit int hold_depth = 0;

}  // namespace

BOOL WINAPI OnControlEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    NoteBreakKey();
    return TRUE;
  }
  // Until the program holds a file or the console, the end leaves nothing.
  if (ending_installed == 0) return FALSE;
  AcquireSRWLockExclusive(&ending_lock);
  RemoveReplacementFiles();
  SuspendTerminal();
  return FALSE;  // the system ends the process
}

// Ctrl-C ignored by the parent (a process group of its own) reaches no
// handler: it stays ignored.
void InstallBreakKey() { SetConsoleCtrlHandler(OnControlEvent, TRUE); }

// A write to a pipe no one reads fails with its code; Windows has no signal
// for it.
void InstallBrokenPipe() {}

void InstallEndingHandlers() { InterlockedExchange(&ending_installed, 1); }

void InstallSignalHandlers() { InstallEndingHandlers(); }

EndingSignalHold::EndingSignalHold() {
  if (hold_depth++ == 0) AcquireSRWLockExclusive(&ending_lock);
}

EndingSignalHold::~EndingSignalHold() {
  if (--hold_depth == 0) ReleaseSRWLockExclusive(&ending_lock);
}
