#ifndef NATALBOX_HOST_HOST_FILE_SYSTEM_H_
#define NATALBOX_HOST_HOST_FILE_SYSTEM_H_

// The host's own file system, for main and for the tests that run on the
// disk; every other unit sees only the FileSystem of host/file_system.h.
#ifdef _WIN32
#include "host/win/host_file_system.h"  // IWYU pragma: export
#else
#include "host/linux/host_file_system.h"  // IWYU pragma: export
#endif

#endif  // NATALBOX_HOST_HOST_FILE_SYSTEM_H_
