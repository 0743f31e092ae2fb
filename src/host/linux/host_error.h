#ifndef NATALBOX_HOST_LINUX_HOST_ERROR_H_
#define NATALBOX_HOST_LINUX_HOST_ERROR_H_

#include "base/dos_error.h"
#include "host/shared/host_op.h"

// The DOS error code for a host errno, the one place the two meet.
int HostErrorToDos(int host_errno, HostOp op);

// The same for a failure on a directory itself, or on a name being made in
// it: ENOENT there is the directory missing, never a file.
int HostDirectoryErrorToDos(int host_errno, HostOp op);

#endif  // NATALBOX_HOST_LINUX_HOST_ERROR_H_
