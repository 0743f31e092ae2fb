#ifndef NATALBOX_PROGRAM_LOGO_H_
#define NATALBOX_PROGRAM_LOGO_H_

#include "support/std_output.h"

// Clears the screen and writes the banner to standard output, then leaves
// the console at white on black.
void StartupLogo(StdOutput& out);

#endif  // NATALBOX_PROGRAM_LOGO_H_
