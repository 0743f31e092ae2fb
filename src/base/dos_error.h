#ifndef NATALBOX_BASE_DOS_ERROR_H_
#define NATALBOX_BASE_DOS_ERROR_H_

// DOS error codes, the program's vocabulary for every file failure.
namespace dos {
constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kNotEnoughMemory = 8;
constexpr int kLockViolation = 33;
constexpr int kDiskWriteError = 101;
constexpr int kWriteProtected = 150;  // critical errors are 150 + device code
constexpr int kDriveNotReady = 152;
constexpr int kWriteFault = 160;
constexpr int kReadFault = 161;
constexpr int kHardwareFailure = 162;
}  // namespace dos

#endif  // NATALBOX_BASE_DOS_ERROR_H_
