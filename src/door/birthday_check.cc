/*
 * Decides whether the caller of a door run is due a birthday gift and shows the steps on fixed
 * status rows. CheckBirthday reads DOOR.SYS into the caller's lines, and JudgeBirthday then weighs
 * them against today's date and the gift list without touching screen or files.
 */
#include "door/birthday_check.h"

#include "support/date_text.h"
#include "support/text_file.h"

namespace {

// The status rows of a normal run below the logo.
struct StatusRow {
  int row;
  const char* text;
};
constexpr int kDateRow = 11;
constexpr StatusRow kReading = {12, "Reading DOOR.SYS"};
constexpr StatusRow kIsBirthday = {13, "Users Birthday Is Today!"};
constexpr StatusRow kNotBirthday = {13, "Users Birthday Is Not Today!"};
constexpr StatusRow kAlreadyServed = {14,
                                      "Users has already received their gift!"};

void Show(Console& console, const StatusRow& status) {
  StatusLine(console, status.row, status.text);
}

}  // namespace

Str255 TodaysMonthDay(const Date& today) {
  // The year plays no part: only MM-DD of MM-DD-YYYY.
  return Left(NumericDateString(today), kMonthDayLength);
}

// Compares text, not dates: "03-07-1980" matches on 7 March of any year, "3-7-1980" never does,
// and "02-29" matches only in leap years.
bool IsBirthday(const DoorLines& door_lines, const Date& today) {
  return Left(door_lines[kDoorSysBirthDateLine], kMonthDayLength) ==
         TodaysMonthDay(today);
}

bool AlreadyServed(const GiftList& list, const Str255& name) {
  for (int n = 1; n <= GiftList::kCount; ++n) {
    if (list[n] == name) return true;
  }
  return false;
}

// The date is tested first, so a listed caller gets NotBirthday on any other day.
BirthdayVerdict JudgeBirthday(const DoorLines& door_lines, const Date& today,
                              const GiftList& list) {
  if (!IsBirthday(door_lines, today)) return BirthdayVerdict::NotBirthday;
  if (AlreadyServed(list, door_lines[kDoorSysNameLine]))
    return BirthdayVerdict::AlreadyServed;
  return BirthdayVerdict::GiftDue;
}

BirthdayVerdict CheckBirthday(Console& console, FileSystem& fs,
                              const Date& today, const Str255& door_sys,
                              const GiftList& list, DoorLines& door_lines) {
  StatusLine(console, kDateRow, LongDateString(today));
  Show(console, kReading);
  // Must come before the verdict, which is drawn from these lines; they also stay with the caller
  // afterwards.
  ReadLines(fs, door_sys, door_lines, site::kDoorSysRead);
  const BirthdayVerdict verdict = JudgeBirthday(door_lines, today, list);
  if (verdict == BirthdayVerdict::NotBirthday) {
    Show(console, kNotBirthday);
    return verdict;
  }
  Show(console, kIsBirthday);
  if (verdict == BirthdayVerdict::AlreadyServed) Show(console, kAlreadyServed);
  return verdict;
}
