#include "host/std_out.h"

#include <errno.h>
#include <time.h>
#include <unistd.h>

#include "host/linux/host_error.h"
#include "host/linux/no_size_terminal.h"
#include "host/linux/system_call.h"

int HostStdOut::Write(const char* bytes, int n) {
  wrote_ = wrote_ || n > 0;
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

namespace {

// dosemu2 stops reading when the program ends: of a 2 KB report only the
// first 1 KB arrived. The writer cannot see what is still unread (TIOCOUTQ
// reads 0 on a pseudo-terminal, tcdrain returns at once), so the door waits
// a fixed moment, enough for 10 KB.
constexpr long kNoSizeReaderWaitMs = 250;

}  // namespace

void HostStdOut::LetReaderTake() const {
  if (!wrote_ || !IsNoSizeTerminal(1)) return;
  timespec left = {0, kNoSizeReaderWaitMs * 1'000'000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
