#include "config/config_file.h"

#include "support/dos_path.h"
#include "support/text_file.h"

namespace {

// Line by line, what a new configuration file holds.
constexpr const char* kDefaults[Config::kCount] = {
    "C:\\SF\\WORK", "C:\\SF\\DISPLAY", "30", "Y", "5",
};

// The name is spelt as each step has always spelt it; the file system
// matches names without regard to case, so all name the same file.
constexpr const char* kWriteName = "natalbox.CFG";

}  // namespace

bool ConfigFileExists(FileSystem& fs, uint16_t site) {
  return FileExists(fs, kConfigFileName, site);
}

void LoadConfig(FileSystem& fs, Config& config) {
  ReadLines(fs, kConfigFileName, config, site::kConfigRead);
}

void CreateDefaultConfig(FileSystem& fs, Config& config) {
  for (int n = 1; n <= Config::kCount; ++n) config[n] = kDefaults[n - 1];
  WriteLines(fs, kWriteName, config, site::kConfigCreate);
}

void SaveConfig(FileSystem& fs, const Config& config) {
  WriteLines(fs, kWriteName, config, site::kConfigSave);
}
