#ifndef NATALBOX_BASE_PC_KEYS_H_
#define NATALBOX_BASE_PC_KEYS_H_

#include <cstdint>

// What GetKey returns: the PC's character codes of a few keys, and the
// keyboard scan codes that follow a 0 for keys without a character.
namespace pc_key {
// A key as the console host hands it over: the byte of a character, or
// kExtended plus the scan code of a key without one.
constexpr int kExtended = 0x100;
constexpr int Extended(uint8_t scan) { return kExtended | scan; }
// What a wait for a key gives when it ends without one: the break key was
// pressed, or no key will ever come.
constexpr int kNoKey = -1;

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;
constexpr uint8_t kF2 = 60;
constexpr uint8_t kF3 = 61;
constexpr uint8_t kF4 = 62;
constexpr uint8_t kF5 = 63;
constexpr uint8_t kF6 = 64;
constexpr uint8_t kF7 = 65;
constexpr uint8_t kF8 = 66;
constexpr uint8_t kF9 = 67;
constexpr uint8_t kF10 = 68;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPageUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPageDown = 81;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
}  // namespace pc_key

#endif  // NATALBOX_BASE_PC_KEYS_H_
