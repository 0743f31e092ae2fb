#include "host/win/win_error.h"

#include <windows.h>

namespace {
// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;
}  // namespace

int WinErrorToDos(unsigned long error, HostOp op) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
      return dos::kPathNotFound;
    case ERROR_OUTOFMEMORY:
      return dos::kNotEnoughMemory;
    case ERROR_SHARING_VIOLATION:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_DELETE_PENDING:
      return dos::kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case kDiskQuotaExceeded:
    case ERROR_FILE_TOO_LARGE:
      return dos::kDiskWriteError;
    case ERROR_WRITE_PROTECT:
      return dos::kWriteProtected;
    case ERROR_NOT_READY:
      return dos::kDriveNotReady;
    case ERROR_BROKEN_PIPE:  // no one reads standard output any more
    case ERROR_NO_DATA:
    case ERROR_WRITE_FAULT:
      return dos::kWriteFault;
    case ERROR_READ_FAULT:
      return dos::kReadFault;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
      if (op == HostOp::kRead) return dos::kReadFault;
      if (op == HostOp::kWrite) return dos::kWriteFault;
      return dos::kHardwareFailure;
  }
  // Below 100 Windows keeps the codes of DOS (file and path not found,
  // access denied, lock violation and the rest); the reports give the
  // critical errors among them as 150 and the device's code, above.
  return error > 0 && error < 100 ? static_cast<int>(error)
                                  : dos::kHardwareFailure;
}
