/*
 * Asks the kernel for the window size; a failed ioctl means false.
 */
#include "host/linux/no_size_terminal.h"

#include <sys/ioctl.h>

bool IsNoSizeTerminal(int fd) {
  winsize size = {};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col == 0 &&
         size.ws_row == 0;
}
