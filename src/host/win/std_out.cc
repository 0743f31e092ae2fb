#include "host/std_out.h"

#include <windows.h>

#include "host/win/win_error.h"

int HostStdOut::Write(const char* bytes, int n) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Started with no standard output at all, as a closed descriptor 1.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return dos::kInvalidHandle;
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(out, bytes, static_cast<DWORD>(n), &w, nullptr))
      return WinErrorToDos(GetLastError(), HostOp::kWrite);
    // A write that takes nothing is DOS's full disk.
    if (w == 0) return dos::kDiskWriteError;
    bytes += w;
    n -= static_cast<int>(w);
  }
  return dos::kOk;
}

// The reader the Linux host waits for, a pseudo-terminal dropped at the
// program's end, has no kind on Windows: a pipe or a console keeps what was
// written.
void HostStdOut::LetReaderTake() const {}
