#ifndef NATALBOX_HOST_WIN_CONSOLE_KEYS_H_
#define NATALBOX_HOST_WIN_CONSOLE_KEYS_H_

#include <windows.h>

#include <cstdint>

// The PC's key values for one of the console's key records, as the BIOS
// gives them: a CP437 character, or 0 and the scan code for a key without
// one (F-keys, arrows, Alt and a letter or digit, each with its Shift, Ctrl
// and Alt codes). At most 2 values; none for a release, a key alone like
// Shift, or a character the PC's set lacks.
int KeyRecordToKeys(const KEY_EVENT_RECORD& key, uint8_t* out);

constexpr int kMaxKeyBytes = 8;

// The bytes a terminal sends for `n` key values, for the console's byte
// input, which decodes terminal bytes into key values. Keys a terminal has
// no bytes for (Shift, Ctrl and Alt with F-keys, Ctrl with arrows) give
// none. Room for kMaxKeyBytes.
int KeysToTerminalBytes(const uint8_t* keys, int n, uint8_t* out);

#endif  // NATALBOX_HOST_WIN_CONSOLE_KEYS_H_
