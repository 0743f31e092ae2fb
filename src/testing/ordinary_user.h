#ifndef NATALBOX_TESTING_ORDINARY_USER_H_
#define NATALBOX_TESTING_ORDINARY_USER_H_

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

// The ordinary user (nobody, nogroup) a test runs as where a file mode
// must bar the way: modes stop nothing for root.
constexpr uid_t kOrdinaryUid = 65534;
constexpr gid_t kOrdinaryGid = 65534;

// Drops root for the ordinary user, for good: in a child only. True when
// the process now runs as an ordinary user, as it does when not root.
inline bool BecomeOrdinaryUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 &&
         setresgid(kOrdinaryGid, kOrdinaryGid, kOrdinaryGid) == 0 &&
         setresuid(kOrdinaryUid, kOrdinaryUid, kOrdinaryUid) == 0;
}

// The exit status of a child that could not become the ordinary user.
constexpr int kNoOrdinaryUser = 250;

// Runs `body` in a child as the ordinary user; its result is the child's
// exit status, kNoOrdinaryUser when it could not become one, -1 when it
// died or could not be started.
template <typename Body>
int AsOrdinaryUser(Body body) {
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) _exit(BecomeOrdinaryUser() ? body() : kNoOrdinaryUser);
  if (pid < 0) {
    // waitpid(-1) would reap any child.
    ADD_FAILURE() << "fork: " << strerror(errno);
    return -1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands a tree, links themselves included, to the ordinary user when the
// tests run as root; false when an entry could not be given.
inline bool GiveToOrdinaryUser(const std::string& root) {
  if (geteuid() != 0) return true;
  if (lchown(root.c_str(), kOrdinaryUid, kOrdinaryGid) != 0) return false;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator();
       it.increment(error)) {
    if (lchown(it->path().c_str(), kOrdinaryUid, kOrdinaryGid) != 0)
      return false;
  }
  return !error;
}

#endif  // NATALBOX_TESTING_ORDINARY_USER_H_
