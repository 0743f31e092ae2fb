#ifndef NATALBOX_TESTING_DIRECTORY_NAMES_H_
#define NATALBOX_TESTING_DIRECTORY_NAMES_H_

// For the Windows host's tests: what a directory holds, as the system lists
// it.

#include <windows.h>

#include <string>

// The names in `dir`, in the order the system lists them, each followed by
// a blank.
inline std::string DirectoryNames(const std::string& dir) {
  std::string names;
  WIN32_FIND_DATAA found;
  const HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names += name + " ";
  } while (FindNextFileA(h, &found));
  FindClose(h);
  return names;
}

#endif  // NATALBOX_TESTING_DIRECTORY_NAMES_H_
