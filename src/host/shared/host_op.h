#ifndef NATALBOX_HOST_SHARED_HOST_OP_H_
#define NATALBOX_HOST_SHARED_HOST_OP_H_

// What a failed call was doing, which decides the DOS error code for it on
// either host.
enum class HostOp { kOpen, kRead, kWrite };

#endif  // NATALBOX_HOST_SHARED_HOST_OP_H_
