#include "support/std_output.h"

#include <errno.h>
#include <unistd.h>

#include "support/ansi.h"
#include "support/console.h"
#include "support/host/console_host.h"
#include "support/host/file_system.h"
#include "support/host/host_errors.h"

namespace {

enum class Target { kUnknown, kScreen, kStream };
Target target = Target::kUnknown;

AnsiState ansi;
char buffer[4096];
int buffered = 0;

Target TargetOfFd1() {
  if (target == Target::kUnknown) {
    target = isatty(1) ? Target::kScreen : Target::kStream;
  }
  return target;
}

int WriteBuffer() {
  int done = 0;
  while (done < buffered) {
    const ssize_t n = write(1, buffer + done, buffered - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      buffered = 0;
      // A write that takes nothing is DOS's full disk.
      return n == 0 ? dos::kDiskWriteError
                    : HostErrorToDos(errno, HostOp::kWrite);
    }
    done += static_cast<int>(n);
  }
  buffered = 0;
  return dos::kOk;
}

}  // namespace

int StdOutWrite(std::string_view bytes) {
  if (TargetOfFd1() == Target::kScreen) {
    for (char byte : bytes) {
      AnsiFeed(ansi, TheScreen(), static_cast<uint8_t>(byte));
      if (ansi.bell) {
        ansi.bell = false;
        Host().Show(TheScreen());
        Host().Bell();
      }
    }
    return dos::kOk;
  }
  for (char byte : bytes) {
    if (buffered == static_cast<int>(sizeof buffer)) {
      const int code = WriteBuffer();
      if (code != dos::kOk) return code;
    }
    buffer[buffered++] = byte;
  }
  return dos::kOk;
}

int StdOutFlush() {
  if (TargetOfFd1() == Target::kScreen) {
    Host().Show(TheScreen());
    return dos::kOk;
  }
  return WriteBuffer();
}
