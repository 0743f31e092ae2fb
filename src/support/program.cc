#include "support/program.h"

#include <unistd.h>

#include "support/console.h"
#include "support/host/console_host.h"
#include "support/std_output.h"

namespace {
EndHook end_hook = nullptr;
}  // namespace

void SetEndHook(EndHook hook) { end_hook = hook; }

void EndProgram(int status) {
  if (end_hook != nullptr) end_hook(status);
  Host().Show(TheScreen());
  // The exit status already tells how the run ended; a last write that
  // fails here has no one left to report to.
  StdOutFlush();
  Host().Restore();
  _exit(status);
}
