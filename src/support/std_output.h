#ifndef NATALBOX_SUPPORT_STD_OUTPUT_H_
#define NATALBOX_SUPPORT_STD_OUTPUT_H_

#include <cstdint>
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

// Standard output's writes and its last flush, as a run-time error report
// names them.
namespace site {
constexpr uint16_t kStdOut = 0x0100;
}  // namespace site

#endif  // NATALBOX_SUPPORT_STD_OUTPUT_H_
