#ifndef NATALBOX_SUPPORT_STD_OUTPUT_H_
#define NATALBOX_SUPPORT_STD_OUTPUT_H_

#include <string_view>

// Standard output. On the terminal its bytes go through an ANSI interpreter
// onto the console's screen; redirected, they go out exactly as they are.
// Returns 0 or the DOS error code of a failed write.
int StdOutWrite(std::string_view bytes);
int StdOutFlush();

#endif  // NATALBOX_SUPPORT_STD_OUTPUT_H_
