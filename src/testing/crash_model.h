#ifndef NATALBOX_TESTING_CRASH_MODEL_H_
#define NATALBOX_TESTING_CRASH_MODEL_H_

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A disk that loses power: it forgets what was written to a file but not
// synced, and a rename whose directory was not synced after it. Fed the
// calls that system_call_faults.h records, it tells what a crash at any
// moment could have left.
class CrashModel {
 public:
  // The files a crash could have left torn or empty under a target's name,
  // and the renames a crash could undo after the program was told they were
  // done; empty when every replacement is durable at its end.
  std::vector<std::string> Faults(const std::vector<std::string>& events) {
    std::vector<std::string> faults;
    std::set<std::string> unsynced;  // written since their last sync
    // Renamed, their directory not synced since: target to directory.
    std::map<std::string, std::string> undurable;
    for (const std::string& event : events) {
      std::istringstream in(event);
      std::string call, name, target, directory;
      in >> call >> name >> target >> directory;
      if (call == "write") {
        unsynced.insert(name);
      } else if (call == "fsync") {
        unsynced.erase(name);
      } else if (call == "rename") {
        if (unsynced.count(name) != 0)
          faults.push_back(target + " renamed from unsynced " + name);
        unsynced.erase(name);
        undurable[target] = directory;
      } else if (call == "fsync-dir") {
        std::erase_if(undurable,
                      [&](const auto& entry) { return entry.second == name; });
      }
    }
    for (const auto& [target, directory] : undurable)
      faults.push_back(target + " renamed, " + directory + " never synced");
    return faults;
  }
};

#endif  // NATALBOX_TESTING_CRASH_MODEL_H_
