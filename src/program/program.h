#ifndef NATALBOX_PROGRAM_PROGRAM_H_
#define NATALBOX_PROGRAM_PROGRAM_H_

#include "host/platform.h"
#include "support/command_line.h"

// The program: the dispatch of argument 1, then a text command, the editor
// or the door run. Wherever the run ends, the report of a failed file
// operation goes to standard output and the terminal is restored, the screen
// shown first unless a text command ran; returns the exit status.
// `stdout_terminal` tells whether standard output is a terminal.
int RunProgram(const Platform& platform, const CommandLine& command_line,
               bool stdout_terminal);

#endif  // NATALBOX_PROGRAM_PROGRAM_H_
