#ifndef NATALBOX_CONFIG_CONFIG_SITES_H_
#define NATALBOX_CONFIG_CONFIG_SITES_H_

#include <cstdint>

// The settings' steps, as a run-time error report names them.
namespace site {
constexpr uint16_t kConfigRead = 0x0310;
constexpr uint16_t kConfigCreate = 0x0311;
constexpr uint16_t kConfigSave = 0x0312;
constexpr uint16_t kConfigCheck = 0x0313;
constexpr uint16_t kEditorConfigCheck = 0x0314;
}  // namespace site

#endif  // NATALBOX_CONFIG_CONFIG_SITES_H_
