#include "host/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "host/terminal.h"

namespace {

// Every signal whose default ends the process, but the break key's and the
// broken pipe's, which the program treats as it must.
constexpr int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGTERM,   SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGPOLL, SIGPWR,  SIGXCPU,   SIGXFSZ};

// Those, SIGPIPE (which ends the program when another process sends it)
// and the real-time signals: every signal that ends the program and can be
// caught.
sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  sigaddset(&set, SIGPIPE);
  for (int n = SIGRTMIN, last = SIGRTMAX; n <= last; ++n) sigaddset(&set, n);
  return set;
}

// Every handler runs with all signals blocked: a second signal waits until
// the first is done, so that what the handlers read of the hosts (see
// TerminalHost and RemoveReplacementFiles) is never half changed by another
// handler.
struct sigaction Action(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
}

// A signal the parent set to be ignored (nohup, a BBS keeping its nodes
// through a hang-up, a shell starting a job in the background) stays
// ignored: looked at first, as one arriving while a handler stood in for
// a moment would run it.
void InstallUnlessIgnored(int signal_number, const struct sigaction& action) {
  struct sigaction old = {};
  sigaction(signal_number, nullptr, &old);
  if (old.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
}

// Whatever the parent set.
void InstallHandler(int signal_number, void (*handler)(int)) {
  const struct sigaction action = Action(handler);
  sigaction(signal_number, &action, nullptr);
}

// Dies of the signal, now that its default action is back.
void RaiseDefault(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void OnInterrupt(int) { NoteBreakKey(); }

// Reads the host file system's table of open files through its one
// instance: which entries hold a new file, and its name (file_system.cc
// says why that is safe).
void OnEnd(int signal_number) {
  SuspendTerminal();
  RemoveReplacementFiles();
  RaiseDefault(signal_number);
}

// The program's own write to a pipe no one reads raises SIGPIPE with the
// program as its sender: the write then fails with its code. Sent by
// anyone else, it ends the program as the other ending signals do.
void OnPipe(int signal_number, siginfo_t* info, void*) {
  if (info->si_code == SI_USER && info->si_pid == getpid()) return;
  OnEnd(signal_number);
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  SuspendTerminal();
  RaiseDefault(signal_number);
  // Running again; an orphaned process group was not stopped at all.
  InstallHandler(signal_number, OnStop);
  ResumeTerminal();
  errno = saved_errno;
}

// Continued: after a stop the program could not catch, or brought back to
// the foreground after `bg`.
void OnContinue(int) { ResumeTerminal(); }

void OnResize(int) { NoteTerminalResized(); }

}  // namespace

void InstallBreakKey() {
  struct sigaction action = Action(OnInterrupt);
  action.sa_flags = 0;  // no SA_RESTART: a write gives up
  InstallUnlessIgnored(SIGINT, action);
}

void InstallBrokenPipe() {
  struct sigaction on_pipe = Action(nullptr);
  on_pipe.sa_sigaction = OnPipe;
  on_pipe.sa_flags |= SA_SIGINFO;
  InstallUnlessIgnored(SIGPIPE, on_pipe);
}

void InstallEndingHandlers() {
  // Main-line code alone reads and sets it.
  static constinit bool installed = false;
  if (installed) return;
  installed = true;
  // One action for the many ending signals, each a single call.
  const struct sigaction on_end = Action(OnEnd);
  for (int signal_number : kEndingSignals) {
    InstallUnlessIgnored(signal_number, on_end);
  }
  for (int n = SIGRTMIN, last = SIGRTMAX; n <= last; ++n) {
    InstallUnlessIgnored(n, on_end);
  }
}

void InstallSignalHandlers() {
  static constinit bool installed = false;
  if (installed) return;
  installed = true;
  InstallEndingHandlers();
  InstallUnlessIgnored(SIGTSTP, Action(OnStop));
  InstallHandler(SIGCONT, OnContinue);
  InstallHandler(SIGWINCH, OnResize);
}

EndingSignalHold::EndingSignalHold() {
  const sigset_t held = EndingSet();
  sigprocmask(SIG_BLOCK, &held, &before_);
}

EndingSignalHold::~EndingSignalHold() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}
