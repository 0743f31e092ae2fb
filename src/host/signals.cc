#include "host/signals.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include "host/file_system.h"
#include "host/terminal.h"

namespace {

// Every signal whose default ends the process, but the break key's and the
// broken pipe's, which the program treats as it must.
constexpr int kEndingSignals[] = {SIGHUP,  SIGQUIT, SIGTERM,   SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGPOLL, SIGPWR,  SIGXCPU,   SIGXFSZ};

struct sigaction Action(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first is done.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return action;
}

// A signal the parent set to be ignored (nohup, a BBS keeping its nodes
// through a hang-up) stays ignored.
void Take(int signal_number, const struct sigaction& action) {
  struct sigaction old;
  sigaction(signal_number, &action, &old);
  if (old.sa_handler == SIG_IGN) sigaction(signal_number, &old, nullptr);
}

void Catch(int signal_number, void (*handler)(int)) {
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
  Catch(signal_number, OnStop);
  ResumeTerminal();
  errno = saved_errno;
}

void OnContinue(int) { ResumeTerminal(); }

void OnResize(int) { NoteTerminalResized(); }

}  // namespace

void InstallSignalHandlers() {
  // One action for the many ending signals, each a single call.
  const struct sigaction on_end = Action(OnEnd);
  for (int signal_number : kEndingSignals) Take(signal_number, on_end);
  for (int n = SIGRTMIN, last = SIGRTMAX; n <= last; ++n) Take(n, on_end);
  struct sigaction on_pipe = Action(nullptr);
  on_pipe.sa_sigaction = OnPipe;
  on_pipe.sa_flags |= SA_SIGINFO;
  Take(SIGPIPE, on_pipe);
  Take(SIGTSTP, Action(OnStop));
  Catch(SIGCONT, OnContinue);
  Catch(SIGWINCH, OnResize);
}
