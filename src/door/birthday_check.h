#ifndef NATALBOX_DOOR_BIRTHDAY_CHECK_H_
#define NATALBOX_DOOR_BIRTHDAY_CHECK_H_

#include "door/run_state.h"

enum class BirthdayVerdict { NotBirthday, AlreadyServed, GiftDue };

// Shows status rows 11 to 13 (14 for a repeat caller), reads DOOR.SYS.
BirthdayVerdict CheckBirthday(const Str255& drop_dir, const GiftList& list,
                              DoorLines& door_lines);

#endif  // NATALBOX_DOOR_BIRTHDAY_CHECK_H_
