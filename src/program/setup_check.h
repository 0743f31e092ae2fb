#ifndef NATALBOX_PROGRAM_SETUP_CHECK_H_
#define NATALBOX_PROGRAM_SETUP_CHECK_H_

#include "base/str255.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "support/std_output.h"

// "/T": the setup as a door run would find, read and judge it, one finding
// a line of plain text on standard output; the caller's drop files too when
// `drop_dir` is given. Writes, creates, renames and locks nothing. Returns 0
// when a run would succeed, 1 when a finding marked "problem" would end a
// served run with an error or leave it without its effect.
int CheckSetup(FileSystem& fs, const Date& today, const Str255* drop_dir,
               StdOutput& out);

#endif  // NATALBOX_PROGRAM_SETUP_CHECK_H_
