#ifndef NATALBOX_SUPPORT_HOST_CLOCK_H_
#define NATALBOX_SUPPORT_HOST_CLOCK_H_

struct Date {
  int year;
  int month;        // 1 to 12
  int day;          // 1 to 31
  int day_of_week;  // 0 is Sunday
};

// Today in the local calendar, read from the system clock at every call.
Date Today();

// Tests fix the date; null gives the system clock back.
using DateSource = Date (*)();
void SetDateSource(DateSource source);

#endif  // NATALBOX_SUPPORT_HOST_CLOCK_H_
