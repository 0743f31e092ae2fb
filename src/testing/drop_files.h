#ifndef NATALBOX_TESTING_DROP_FILES_H_
#define NATALBOX_TESTING_DROP_FILES_H_

#include <string>
#include <utility>
#include <vector>

// DOOR.SYS as a BBS writes it: 52 lines, each "0" but the ones set, which
// are numbered from 1.
inline std::vector<std::string> DoorSysLines(
    const std::vector<std::pair<int, std::string>>& set) {
  std::vector<std::string> lines(52, "0");
  for (const auto& [number, text] : set) lines.at(number - 1) = text;
  return lines;
}

#endif  // NATALBOX_TESTING_DROP_FILES_H_
