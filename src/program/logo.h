#ifndef NATALBOX_PROGRAM_LOGO_H_
#define NATALBOX_PROGRAM_LOGO_H_

#include "support/std_output.h"

// Clears the screen and writes the banner to standard output, then leaves
// the console at white on black. Called first in a door run, on the screen
// and standard output as the run found them: on a terminal the screen is
// the one the banner's bytes draw from there.
void StartupLogo(StdOutput& out);

#endif  // NATALBOX_PROGRAM_LOGO_H_
