#ifndef NATALBOX_HOST_WIN_WIN_ERROR_H_
#define NATALBOX_HOST_WIN_WIN_ERROR_H_

#include "base/dos_error.h"
#include "host/shared/host_op.h"

// The DOS error code for a Windows error (GetLastError), the one place the
// two meet on this host.
int WinErrorToDos(unsigned long error, HostOp op);

#endif  // NATALBOX_HOST_WIN_WIN_ERROR_H_
