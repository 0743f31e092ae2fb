#include "host/std_out.h"

#include <windows.h>

#include "host/win/win_error.h"

namespace {

int WriteAll(HANDLE out, const char* bytes, int n) {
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

}  // namespace

// A line the program ends with LF alone ends with CR LF, as Windows' text
// files do; a CR LF already there stays as it is.
int HostStdOut::Write(const char* bytes, int n) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // Started with no standard output at all, as a closed descriptor 1.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return dos::kInvalidHandle;
  int start = 0;
  for (int i = 0; i < n; ++i) {
    const bool lone_lf =
        bytes[i] == '\n' && !(i > 0 ? bytes[i - 1] == '\r' : after_cr_);
    if (!lone_lf) continue;
    if (int err = WriteAll(out, bytes + start, i - start)) return err;
    if (int err = WriteAll(out, "\r", 1)) return err;
    start = i;
  }
  if (int err = WriteAll(out, bytes + start, n - start)) return err;
  if (n > 0) after_cr_ = bytes[n - 1] == '\r';
  return dos::kOk;
}

// The reader the Linux host waits for, a pseudo-terminal dropped at the
// program's end, has no kind on Windows: a pipe or a console keeps what was
// written.
void HostStdOut::LetReaderTake() const {}
