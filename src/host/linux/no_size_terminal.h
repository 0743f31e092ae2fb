#ifndef NATALBOX_HOST_LINUX_NO_SIZE_TERMINAL_H_
#define NATALBOX_HOST_LINUX_NO_SIZE_TERMINAL_H_

// Whether `fd` is a terminal that reports a size of 0 by 0: dosemu2's
// pseudo-terminal for a program it starts. It is copied to a DOS console
// that renders no escape sequence, read at about 40 KB a second, and no
// longer read once the program ends.
bool IsNoSizeTerminal(int fd);

#endif  // NATALBOX_HOST_LINUX_NO_SIZE_TERMINAL_H_
