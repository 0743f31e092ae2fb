#ifndef NATALBOX_HOST_WIN_CONSOLE_KEYS_H_
#define NATALBOX_HOST_WIN_CONSOLE_KEYS_H_

#include <windows.h>

// The key of one of the console's key records as the console host hands
// it (pc_keys.h), as the BIOS gives it: a CP437 character's byte, or an
// extended key with its scan code (F-keys, arrows, Alt and a letter or
// digit, each with its Shift, Ctrl and Alt codes). pc_key::kNoKey for a
// release, a key alone like Shift, or a character the PC's set lacks.
int KeyRecordToKey(const KEY_EVENT_RECORD& key);

#endif  // NATALBOX_HOST_WIN_CONSOLE_KEYS_H_
