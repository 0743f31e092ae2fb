#ifndef NATALBOX_DOOR_BIRTHDAY_CHECK_H_
#define NATALBOX_DOOR_BIRTHDAY_CHECK_H_

#include "door/door_sites.h"
#include "door/run_state.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "support/console.h"

enum class BirthdayVerdict { NotBirthday, AlreadyServed, GiftDue };

// A birth date begins with its month and day, "MM-DD".
constexpr int kMonthDayLength = 5;
Str255 TodaysMonthDay(const Date& today);
// Whether DOOR.SYS gives today's month and day as the caller's birthday.
bool IsBirthday(const DoorLines& door_lines, const Date& today);
// Whether the caller's name is in the list; its date line counts too.
bool AlreadyServed(const GiftList& list, const Str255& name);
// What the run decides for the caller of `door_lines` against `list`.
BirthdayVerdict JudgeBirthday(const DoorLines& door_lines, const Date& today,
                              const GiftList& list);

// Shows status rows 11 to 13 (14 for a repeat caller), reads DOOR.SYS.
BirthdayVerdict CheckBirthday(Console& console, FileSystem& fs,
                              const Date& today, const Str255& door_sys,
                              const GiftList& list, DoorLines& door_lines);

#endif  // NATALBOX_DOOR_BIRTHDAY_CHECK_H_
