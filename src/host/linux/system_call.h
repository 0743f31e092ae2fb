#ifndef NATALBOX_HOST_LINUX_SYSTEM_CALL_H_
#define NATALBOX_HOST_LINUX_SYSTEM_CALL_H_

#include <errno.h>
#include <unistd.h>

// A system call made again for as long as a signal interrupts it: the one
// place where the host takes care of EINTR. For the calls that give -1 and
// errno on failure.
template <typename Call, typename... Args>
auto Sys(Call call, Args... args) {
  decltype(call(args...)) result;
  do {
    result = call(args...);
  } while (result == -1 && errno == EINTR);
  return result;
}

// Linux has let go of the descriptor when close is interrupted: it is
// closed, and closing it again could close another file's.
inline int CloseFd(int fd) {
  if (close(fd) == 0 || errno == EINTR) return 0;
  return -1;
}

#endif  // NATALBOX_HOST_LINUX_SYSTEM_CALL_H_
