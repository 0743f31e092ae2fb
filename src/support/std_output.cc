/*
 * Carries standard output either through the ANSI interpreter onto the console's screen, which a
 * flush then shows, or through a buffer to the sink. Redirected bytes may wait in that buffer, so
 * a failure can surface in a later call than the one that brought them.
 */
#include "support/std_output.h"

#include <algorithm>
#include <cstring>

#include "base/dos_error.h"

namespace {

// The buffer is empty afterwards, written or not.
int WriteBuffer(StdOutput& out) {
  const int buffered = out.buffered;
  out.buffered = 0;
  return buffered == 0 ? dos::kOk : out.sink.Write(out.buffer, buffered);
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
    // A full buffer goes out only when more bytes come: exactly 4096 bytes wait for the flush.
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
