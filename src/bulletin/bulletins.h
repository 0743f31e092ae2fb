#ifndef NATALBOX_BULLETIN_BULLETINS_H_
#define NATALBOX_BULLETIN_BULLETINS_H_

#include "config/config_file.h"
#include "support/host/file_system.h"

enum class BulletinVariant { GreetingOnly, WithGift };

// Writes "sfbday.BBS" and "sfbday.clr" under the display path, each
// complete and closed before the next is opened.
void WriteBulletins(FileSystem& fs, BulletinVariant variant,
                    const Config& config);
// Ends the run with the report the variant's first write would give when
// the display directory is missing or no directory, before anything is
// changed for the caller.
void CheckDisplayDirectory(FileSystem& fs, BulletinVariant variant,
                           const Config& config);

#endif  // NATALBOX_BULLETIN_BULLETINS_H_
