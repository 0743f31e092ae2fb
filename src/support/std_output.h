#ifndef NATALBOX_SUPPORT_STD_OUTPUT_H_
#define NATALBOX_SUPPORT_STD_OUTPUT_H_

#include <string_view>

#include "host/std_out.h"
#include "support/ansi.h"
#include "support/console.h"

// Standard output. On a terminal its bytes go through an ANSI interpreter
// onto the console's screen; redirected, they go to the sink exactly as
// they are.
struct StdOutput {
  Console& console;
  StdOutSink& sink;
  bool terminal;  // whether standard output is a terminal
  AnsiState ansi = {};
  int buffered = 0;
  char buffer[4096] = {};
};

// Each returns 0 or the DOS error code of a failed write.
int StdOutWrite(StdOutput& out, std::string_view bytes);
int StdOutFlush(StdOutput& out);

#endif  // NATALBOX_SUPPORT_STD_OUTPUT_H_
