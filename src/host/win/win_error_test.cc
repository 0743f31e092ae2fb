/*
 * Runs a table of Windows errors through WinErrorToDos and compares the DOS codes. The rows cover
 * both of its ways to an answer: the cases of its switch, and the range rule after it for errors
 * no case names.
 */
#include "host/win/win_error.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Some rows match no case and rest on the two systems sharing numbers: ERROR_ACCESS_DENIED is 5
// and comes back as 5, so dos::kAccessDenied must be 5 too. ERROR_ALREADY_EXISTS, 183, is past the
// range and becomes a hardware failure, as does 0.
TEST(WinErrorToDosTest, WindowsErrorsAsTheReportsName) {
  struct {
    DWORD error;
    // Changes the answer only for the device failures, such as ERROR_IO_DEVICE and ERROR_CRC.
    HostOp op;
    int dos;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, HostOp::kOpen, dos::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, HostOp::kOpen, dos::kPathNotFound},
      {ERROR_INVALID_NAME, HostOp::kOpen, dos::kPathNotFound},
      {ERROR_FILENAME_EXCED_RANGE, HostOp::kOpen, dos::kPathNotFound},
      {ERROR_BAD_NETPATH, HostOp::kOpen, dos::kPathNotFound},
      {ERROR_TOO_MANY_OPEN_FILES, HostOp::kOpen, dos::kTooManyOpenFiles},
      {ERROR_ACCESS_DENIED, HostOp::kOpen, dos::kAccessDenied},
      {ERROR_SHARING_VIOLATION, HostOp::kOpen, dos::kAccessDenied},
      {ERROR_INVALID_HANDLE, HostOp::kWrite, dos::kInvalidHandle},
      {ERROR_NOT_ENOUGH_MEMORY, HostOp::kOpen, dos::kNotEnoughMemory},
      {ERROR_OUTOFMEMORY, HostOp::kOpen, dos::kNotEnoughMemory},
      {ERROR_LOCK_VIOLATION, HostOp::kOpen, dos::kLockViolation},
      {ERROR_DISK_FULL, HostOp::kWrite, dos::kDiskWriteError},
      {ERROR_HANDLE_DISK_FULL, HostOp::kWrite, dos::kDiskWriteError},
      {1295, HostOp::kWrite, dos::kDiskWriteError},
      {ERROR_WRITE_PROTECT, HostOp::kWrite, dos::kWriteProtected},
      {ERROR_NOT_READY, HostOp::kRead, dos::kDriveNotReady},
      {ERROR_BROKEN_PIPE, HostOp::kWrite, dos::kWriteFault},
      {ERROR_NO_DATA, HostOp::kWrite, dos::kWriteFault},
      {ERROR_WRITE_FAULT, HostOp::kWrite, dos::kWriteFault},
      {ERROR_READ_FAULT, HostOp::kRead, dos::kReadFault},
      // A device's failure by what was asked of it, as EIO on Linux.
      {ERROR_IO_DEVICE, HostOp::kRead, dos::kReadFault},
      {ERROR_IO_DEVICE, HostOp::kWrite, dos::kWriteFault},
      {ERROR_IO_DEVICE, HostOp::kOpen, dos::kHardwareFailure},
      {ERROR_CRC, HostOp::kRead, dos::kReadFault},
      // Others below 100 are DOS's own codes; above, no DOS code means them.
      {ERROR_ALREADY_EXISTS, HostOp::kOpen, dos::kHardwareFailure},
      {ERROR_NOT_SUPPORTED, HostOp::kOpen, ERROR_NOT_SUPPORTED},
      {0, HostOp::kOpen, dos::kHardwareFailure},
  };
  for (const auto& c : cases) {
    // A failed row doesn't stop the rest. The message gives the error but not the operation, so
    // the three ERROR_IO_DEVICE rows differ only in the codes shown.
    EXPECT_EQ(WinErrorToDos(c.error, c.op), c.dos) << "error " << c.error;
  }
}

}  // namespace
