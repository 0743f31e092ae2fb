#ifndef NATALBOX_SUPPORT_PLATFORM_H_
#define NATALBOX_SUPPORT_PLATFORM_H_

#include "support/host/clock.h"
#include "support/host/console_host.h"
#include "support/host/file_system.h"

// The host services, passed down from the top; tests put fakes in place.
struct Platform {
  FileSystem& fs;
  ConsoleHost& host;
  DateSource today;
};

#endif  // NATALBOX_SUPPORT_PLATFORM_H_
