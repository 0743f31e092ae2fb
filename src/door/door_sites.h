#ifndef NATALBOX_DOOR_DOOR_SITES_H_
#define NATALBOX_DOOR_DOOR_SITES_H_

#include <cstdint>

// The door's steps, as a run-time error report names them: which use of
// which file. Taking a grant back uses the sites of the steps it undoes;
// its own failures are never reported.
namespace site {
constexpr uint16_t kGiftListRead = 0x0130;
constexpr uint16_t kGiftListCreate = 0x0131;
constexpr uint16_t kGiftListWrite = 0x0132;
constexpr uint16_t kGiftListReadBack = 0x0133;
constexpr uint16_t kGiftListCheck = 0x0134;
constexpr uint16_t kGiftListLock = 0x0135;
constexpr uint16_t kDoorSysRead = 0x0120;
constexpr uint16_t kDoorSysCheck = 0x0121;
constexpr uint16_t kSfDoorsRead = 0x0140;
constexpr uint16_t kSfDoorsWrite = 0x0141;
constexpr uint16_t kSfDoorsCheck = 0x0143;
constexpr uint16_t kCallersLog = 0x0150;
constexpr uint16_t kCallersLogCheck = 0x0151;
constexpr uint16_t kCallersLogLock = 0x0152;
}  // namespace site

#endif  // NATALBOX_DOOR_DOOR_SITES_H_
