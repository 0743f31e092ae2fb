// The helpers that start a child, where no child can be started: the
// failure is told where it happens, and no other child is waited for.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/ordinary_user.h"
#include "testing/pty_child.h"

namespace {

// What `start` met, run as the ordinary user with no process left to it:
// 0 when it told one failure, gave no exit status and left alone the child
// already there; else 1 for the failures not one, 2 for an exit status, 4
// for that child reaped, 8 when the limit could not be set.
template <typename Start>
int WithNoProcessLeft(Start start) {
  return AsOrdinaryUser([&] {
    const pid_t other = fork();
    if (other == 0) _exit(0);
    const rlimit none = {0, 0};
    if (other < 0 || setrlimit(RLIMIT_NPROC, &none) != 0) return 8;
    testing::TestPartResultArray failures;
    int status;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::
              INTERCEPT_ONLY_CURRENT_THREAD,
          &failures);
      status = start();
    }
    int found = failures.size() == 1 ? 0 : 1;
    if (status != -1) found |= 2;
    if (waitpid(other, nullptr, 0) != other) found |= 4;
    return found;
  });
}

TEST(ChildHelpersTest, AFailedForkptyIsToldAndWaitsForNoOtherChild) {
  EXPECT_EQ(WithNoProcessLeft([] {
              PtyChild child(80, 25, [](Console&) {});
              return child.WaitExit();
            }),
            0);
}

TEST(ChildHelpersTest, AFailedForkForTheOrdinaryUserIsToldAndWaitsForNoOther) {
  EXPECT_EQ(WithNoProcessLeft([] { return AsOrdinaryUser([] { return 0; }); }),
            0);
}

}  // namespace
