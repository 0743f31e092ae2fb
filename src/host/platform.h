#ifndef NATALBOX_HOST_PLATFORM_H_
#define NATALBOX_HOST_PLATFORM_H_

#include "host/clock.h"
#include "host/console_host.h"
#include "host/file_system.h"
#include "host/std_out.h"

// The host services, passed down from the top; tests put fakes in place.
struct Platform {
  FileSystem& fs;
  ConsoleHost& host;
  DateSource today;
  StdOutSink& out;
};

#endif  // NATALBOX_HOST_PLATFORM_H_
