#include "support/std_output.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/host_error.h"

namespace {

int WriteBuffer(StdOutput& out) {
  int done = 0;
  while (done < out.buffered) {
    const ssize_t n = write(1, out.buffer + done, out.buffered - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.buffered = 0;
      // A write that takes nothing is DOS's full disk.
      return n == 0 ? dos::kDiskWriteError
                    : HostErrorToDos(errno, HostOp::kWrite);
    }
    done += static_cast<int>(n);
  }
  out.buffered = 0;
  return dos::kOk;
}

}  // namespace

int StdOutWrite(StdOutput& out, std::string_view bytes) {
  if (out.terminal) {
    while (!bytes.empty()) {
      bytes.remove_prefix(AnsiFeedText(out.ansi, out.console.screen, bytes));
      if (out.ansi.bell) {
        out.ansi.bell = false;
        Ring(out.console);
      }
    }
    return dos::kOk;
  }
  while (!bytes.empty()) {
    if (out.buffered == static_cast<int>(sizeof out.buffer)) {
      const int code = WriteBuffer(out);
      if (code != dos::kOk) return code;
    }
    const size_t n = std::min(bytes.size(), sizeof out.buffer - out.buffered);
    std::memcpy(out.buffer + out.buffered, bytes.data(), n);
    out.buffered += static_cast<int>(n);
    bytes.remove_prefix(n);
  }
  return dos::kOk;
}

int StdOutFlush(StdOutput& out) {
  if (out.terminal) {
    ShowScreen(out.console);
    return dos::kOk;
  }
  return WriteBuffer(out);
}
