#include <unistd.h>

#include "host/host_file_system.h"
#include "host/signals.h"
#include "program/program.h"

int main(int argc, char** argv) {
  // The break key counts from the start, before anything is drawn; the
  // other handlers come with what they must undo (signals.h).
  InstallBreakKey();
  InstallBrokenPipe();
  HostFileSystem files;
  HostStdOut out;
  const Platform platform{files, TerminalConsoleHost(), SystemDate, out};
  const int status =
      RunProgram(platform, CommandLine{argc, argv}, isatty(1) != 0);
  out.LetReaderTake();
  // Nothing is left to tidy: every file is closed, the terminal restored.
  _exit(status);
}
