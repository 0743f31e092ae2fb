#ifndef NATALBOX_SUPPORT_HOST_HOST_ERRORS_H_
#define NATALBOX_SUPPORT_HOST_HOST_ERRORS_H_

enum class HostOp { kOpen, kRead, kWrite };

// The DOS error code for a host errno, the one place the two meet.
int HostErrorToDos(int host_errno, HostOp op);

#endif  // NATALBOX_SUPPORT_HOST_HOST_ERRORS_H_
