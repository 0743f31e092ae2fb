#ifndef NATALBOX_SUPPORT_PROGRAM_H_
#define NATALBOX_SUPPORT_PROGRAM_H_

// Ends the program: the screen is shown, standard output flushed and the
// user's terminal restored before the process exits with `status`.
[[noreturn]] void EndProgram(int status);

// Tests that run program code in their own process catch the end here
// instead of exiting: EndProgram calls the hook, which must not return.
using EndHook = void (*)(int status);
void SetEndHook(EndHook hook);

#endif  // NATALBOX_SUPPORT_PROGRAM_H_
