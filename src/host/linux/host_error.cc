#include "host/linux/host_error.h"

#include <errno.h>

int HostErrorToDos(int host_errno, HostOp op) {
  switch (host_errno) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case ENOMEM:
      return dos::kNotEnoughMemory;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskWriteError;
    case EROFS:
      return dos::kWriteProtected;
    case ENXIO:
    case ENODEV:
      return dos::kDriveNotReady;
    case EPIPE:  // no one reads standard output any more
      return dos::kWriteFault;
    case EIO:
      if (op == HostOp::kRead) return dos::kReadFault;
      if (op == HostOp::kWrite) return dos::kWriteFault;
      return dos::kHardwareFailure;
  }
  // Any other code of the host passes unchanged while it fits the range
  // DOS gives its own codes.
  return host_errno > 0 && host_errno < 100 ? host_errno
                                            : dos::kHardwareFailure;
}

int HostDirectoryErrorToDos(int host_errno, HostOp op) {
  return host_errno == ENOENT ? dos::kPathNotFound
                              : HostErrorToDos(host_errno, op);
}
