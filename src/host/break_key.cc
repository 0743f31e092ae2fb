#include "host/break_key.h"

#include <signal.h>

#include <csignal>

#include "host/terminal.h"

namespace {

// Process-wide, as only a signal handler can set it.
volatile std::sig_atomic_t break_pending = 0;

void OnInterrupt(int) {
  NoteBreak();
  WakeKeyWait();
}

}  // namespace

void InstallBreakKey() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);  // no SA_RESTART: a write gives up
}

void IgnoreBreakKey() {
  signal(SIGINT, SIG_IGN);
  break_pending = 0;
}

void NoteBreak() { break_pending = 1; }

bool BreakPending() { return break_pending != 0; }

bool TakeBreak() {
  if (break_pending == 0) return false;
  break_pending = 0;
  return true;
}
