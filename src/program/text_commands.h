#ifndef NATALBOX_PROGRAM_TEXT_COMMANDS_H_
#define NATALBOX_PROGRAM_TEXT_COMMANDS_H_

#include "host/platform.h"
#include "support/command_line.h"
#include "support/std_output.h"

// The commands that answer in plain text on standard output, a terminal
// or not, and draw nothing: "/T" in either case, "--help", "-h", "/?",
// "--version" and "-V". Any other argument 1 keeps its meaning.
enum class TextCommand { kNone, kCheck, kHelp, kVersion };

// `first` is argument 1.
TextCommand FindTextCommand(const Str255& first);
// Returns the exit status; `out` must not be a terminal's.
int RunTextCommand(TextCommand command, const Platform& platform,
                   const CommandLine& command_line, StdOutput& out);

#endif  // NATALBOX_PROGRAM_TEXT_COMMANDS_H_
