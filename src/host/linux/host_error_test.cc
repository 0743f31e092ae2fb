/*
 * Runs HostErrorToDos over a table, one row for each errno, with kOpen, kRead and kWrite in turn.
 * The expected codes are plain numbers, not the dos:: names, so a constant whose value changes
 * fails here too.
 */
#include "host/linux/host_error.h"

#include <errno.h>
#include <gtest/gtest.h>

namespace {

TEST(HostErrorTest, EachErrnoHasItsDosCode) {
  // Only EIO depends on the operation: 162 for open, 161 for read, 160 for write. The last rows
  // hold both ends of the pass-through range: 99 stays 99, while 100, 0 and -1 become 162.
  const struct {
    int host_errno;
    int open, read, write;  // the code for each kind of operation
  } cases[] = {
      {ENOENT, 2, 2, 2},
      {ENOTDIR, 3, 3, 3},
      {ENAMETOOLONG, 3, 3, 3},
      {ELOOP, 3, 3, 3},
      {EMFILE, 4, 4, 4},
      {ENFILE, 4, 4, 4},
      {EACCES, 5, 5, 5},
      {EPERM, 5, 5, 5},
      {EISDIR, 5, 5, 5},
      {ETXTBSY, 5, 5, 5},
      {EBADF, 6, 6, 6},
      {ENOMEM, 8, 8, 8},
      {ENOSPC, 101, 101, 101},
      {EDQUOT, 101, 101, 101},
      {EFBIG, 101, 101, 101},
      {EROFS, 150, 150, 150},
      {ENXIO, 152, 152, 152},
      {ENODEV, 152, 152, 152},
      {EPIPE, 160, 160, 160},
      {EIO, 162, 161, 160},
      // Any other code passes unchanged while below 100.
      {EINVAL, EINVAL, EINVAL, EINVAL},
      {EEXIST, EEXIST, EEXIST, EEXIST},
      {EAGAIN, EAGAIN, EAGAIN, EAGAIN},
      {99, 99, 99, 99},
      {100, 162, 162, 162},
      {EHWPOISON, 162, 162, 162},
      {0, 162, 162, 162},
      {-1, 162, 162, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostErrorToDos(c.host_errno, HostOp::kOpen), c.open)
        << c.host_errno;
    EXPECT_EQ(HostErrorToDos(c.host_errno, HostOp::kRead), c.read)
        << c.host_errno;
    EXPECT_EQ(HostErrorToDos(c.host_errno, HostOp::kWrite), c.write)
        << c.host_errno;
  }
}

}  // namespace
