#ifndef NATALBOX_CONFIG_CONFIG_FILE_H_
#define NATALBOX_CONFIG_CONFIG_FILE_H_

#include <cstdint>

#include "base/str255.h"
#include "config/config_sites.h"
#include "host/file_system.h"

// The five settings, held as the text the file stores.
using Config = LineFile<5>;
constexpr int kWorkPath = 1;
constexpr int kDisplayPath = 2;
constexpr int kExtraMinutes = 3;
constexpr int kLogFlag = 4;
constexpr int kMinSecurity = 5;

// The name the door run looks for and reads, in the current directory.
constexpr const char* kConfigFileName = "natalbox.cfg";

bool ConfigFileExists(FileSystem& fs, uint16_t site);
void LoadConfig(FileSystem& fs, Config& config);
void CreateDefaultConfig(FileSystem& fs, Config& config);
void SaveConfig(FileSystem& fs, const Config& config);

#endif  // NATALBOX_CONFIG_CONFIG_FILE_H_
