#ifndef NATALBOX_TESTING_OTHER_RUN_H_
#define NATALBOX_TESTING_OTHER_RUN_H_

// For the Windows host's tests: the command line of another run, the
// program win_other_run.exe built beside the test's own, which plays a
// second process of the door (src/testing/win_other_run.cc).

#include <windows.h>

#include <string>

inline std::string OtherRunCommand(const std::string& arguments) {
  char program[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, program, sizeof program);
  std::string path(program, n);
  path.erase(path.find_last_of('\\') + 1);
  return "\"" + path + "win_other_run.exe\" " + arguments;
}

#endif  // NATALBOX_TESTING_OTHER_RUN_H_
