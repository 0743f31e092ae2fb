#ifndef NATALBOX_HOST_SIGNALS_H_
#define NATALBOX_HOST_SIGNALS_H_

#ifndef _WIN32
#include <signal.h>
#endif

// The signals, the host file system and the terminal host call each other,
// on both hosts: the file system installs the ending handlers before its
// first replacement and the terminal host installs them all before it takes
// the terminal (InstallEndingHandlers, InstallSignalHandlers); the handlers,
// or the console's control handler, then undo both: RemoveReplacementFiles
// below, which the host file system defines over its one instance, and the
// calls of host/terminal.h. Each of those is safe where the handlers run: in
// a signal handler on Linux, on the control handler's own thread on Windows.

// Removes the new files of the replacements the host file system has not
// yet closed, so that a signal that ends the program leaves the old files
// alone.
void RemoveReplacementFiles();

// A signal the parent set to be ignored stays ignored, the break key's too.

// The interrupt signal is the break key from the program's start on: it
// only tells the terminal host, which the console asks at its next
// operation.
void InstallBreakKey();

// From the start as well: the program's own write to a pipe no one reads
// fails with its code; a SIGPIPE someone sends ends the program as the
// signals below do.
void InstallBrokenPipe();

// The signals that end the program: the terminal is given back and the
// replacement file being written is removed before the program dies of the
// signal, so that its parent sees why. Installed before the program first
// holds either (the host file system calls it before a replacement file);
// until then the signal's own end leaves nothing behind. Once a run, later
// calls cost nothing.
void InstallEndingHandlers();

// The ending signals as above, and those that stop, continue or resize the
// program: a stop lends the terminal to the shell, and the screen is drawn
// anew on return. The terminal host installs them before it takes the
// terminal; once a run.
void InstallSignalHandlers();

// Every signal that ends the program and can be caught (a BBS dropping its
// caller sends SIGHUP or SIGTERM) held back while it lives: a step that
// must end whole or be taken back is not cut short by one, and one that
// came ends the program when the hold goes. The window is the step's own,
// a few milliseconds.
class EndingSignalHold {
 public:
  EndingSignalHold();
  ~EndingSignalHold();
  EndingSignalHold(const EndingSignalHold&) = delete;
  EndingSignalHold& operator=(const EndingSignalHold&) = delete;

#ifndef _WIN32
 private:
  sigset_t before_;
#endif
};

#endif  // NATALBOX_HOST_SIGNALS_H_
