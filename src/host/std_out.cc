#include "host/std_out.h"

#include <errno.h>
#include <unistd.h>

#include "host/host_error.h"
#include "host/system_call.h"

int HostStdOut::Write(const char* bytes, int n) {
  while (n > 0) {
    const ssize_t w = Sys(write, 1, bytes, static_cast<size_t>(n));
    // A write that takes nothing is DOS's full disk.
    if (w == 0) return dos::kDiskWriteError;
    if (w < 0) return HostErrorToDos(errno, HostOp::kWrite);
    bytes += w;
    n -= static_cast<int>(w);
  }
  return dos::kOk;
}
