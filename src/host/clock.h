#ifndef NATALBOX_HOST_CLOCK_H_
#define NATALBOX_HOST_CLOCK_H_

struct Date {
  int year;
  int month;        // 1 to 12
  int day;          // 1 to 31
  int day_of_week;  // 0 is Sunday
};

// Where today's date comes from; tests give a fixed one.
using DateSource = Date (*)();

// Today in the local calendar, read from the system clock at every call.
Date SystemDate();

#endif  // NATALBOX_HOST_CLOCK_H_
