#include "door/birthday_check.h"

#include "support/console.h"
#include "support/helpers.h"
#include "support/text_file.h"

namespace {

constexpr int kBirthDateLine = 32;
constexpr int kMonthDayLength = 5;  // MM-DD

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

void Show(const StatusRow& status) { StatusLine(status.row, status.text); }

}  // namespace

BirthdayVerdict CheckBirthday(const Str255& drop_dir, const GiftList& list,
                              DoorLines& door_lines) {
  StatusLine(kDateRow, LongDateString());
  Show(kReading);
  ReadLines(JoinPath(drop_dir, kDoorSysFile, site::kDoorSysRead), door_lines,
            site::kDoorSysRead);
  // The year plays no part: only MM-DD of MM-DD-YYYY.
  if (Left(door_lines[kBirthDateLine], kMonthDayLength) !=
      Left(NumericDateString(), kMonthDayLength)) {
    Show(kNotBirthday);
    return BirthdayVerdict::NotBirthday;
  }
  Show(kIsBirthday);
  // The date line is searched too, as any other line of the list.
  for (const Str255& entry : list.lines) {
    if (door_lines[kDoorSysNameLine] == entry) {
      Show(kAlreadyServed);
      return BirthdayVerdict::AlreadyServed;
    }
  }
  return BirthdayVerdict::GiftDue;
}
