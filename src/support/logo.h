#ifndef NATALBOX_SUPPORT_LOGO_H_
#define NATALBOX_SUPPORT_LOGO_H_

// Clears the screen and writes the banner to standard output, then leaves
// the console at white on black.
void StartupLogo();

#endif  // NATALBOX_SUPPORT_LOGO_H_
