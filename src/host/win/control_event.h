#ifndef NATALBOX_HOST_WIN_CONTROL_EVENT_H_
#define NATALBOX_HOST_WIN_CONTROL_EVENT_H_

#include <windows.h>

// The console's control handler that InstallBreakKey installs, called on a
// thread of the system's: TRUE for the break key's events, FALSE for those
// that end the program, which the system then ends.
BOOL WINAPI OnControlEvent(DWORD event);

#endif  // NATALBOX_HOST_WIN_CONTROL_EVENT_H_
