#ifndef NATALBOX_SUPPORT_COMMAND_LINE_H_
#define NATALBOX_SUPPORT_COMMAND_LINE_H_

#include "base/str255.h"

// The command line as the host gave it, argument 0 the program.
struct CommandLine {
  int argc;
  const char* const* argv;
};

// Its arguments, split at runs of bytes 0 to 32 as DOS split them.
int ArgCount(const CommandLine& line);
Str255 ArgText(const CommandLine& line, int n);

#endif  // NATALBOX_SUPPORT_COMMAND_LINE_H_
