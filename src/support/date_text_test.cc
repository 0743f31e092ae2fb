/*
 * Checks the date functions against fixed strings, against each day of 2028 as snprintf writes it,
 * and over the orders and options of FormatDate.
 */
#include "support/date_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/clock.h"

namespace {

struct DateCase {
  // Filled as year, month, day and weekday, with Sunday as 0: {1994, 6, 15, 3} is a Wednesday.
  Date date;
  const char* long_form;
  const char* numeric;
};

TEST(DatesTest, LongAndNumericForms) {
  const DateCase cases[] = {
      {{1994, 6, 15, 3}, "Wednesday June 15, 1994", "06-15-1994"},
      {{1995, 1, 1, 0}, "Sunday January 1, 1995", "01-01-1995"},
      {{2001, 7, 9, 1}, "Monday July 9, 2001", "07-09-2001"},
      {{1999, 12, 25, 6}, "Saturday December 25, 1999", "12-25-1999"},
  };
  for (const DateCase& c : cases) {
    EXPECT_EQ(LongDateString(c.date).view(), c.long_form);
    EXPECT_EQ(NumericDateString(c.date).view(), c.numeric);
  }
}

// Every day of a leap year, by the C library's own formatting: each month's
// and each day's two digits, and each month's name.
TEST(DatesTest, EveryDayOfALeapYear) {
  const char* const months[] = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
  const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Saturday in the table above. The loops carry it on day by day, so it must start right for the
  // whole year to match.
  int weekday = 6;  // 1 January 2028
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= days[month - 1]; ++day) {
      const Date date = {2028, month, day, weekday};
      char numeric[32];
      snprintf(numeric, sizeof numeric, "%02d-%02d-2028", month, day);
      char long_form[48];
      snprintf(long_form, sizeof long_form, "%s %s %d, 2028", weekdays[weekday],
               months[month - 1], day);
      EXPECT_EQ(NumericDateString(date).view(), numeric);
      EXPECT_EQ(LongDateString(date).view(), long_form);
      weekday = (weekday + 1) % 7;
    }
  }
  // 366 days are 52 weeks and 2 days, so the count goes from 6 to (6 + 2) % 7 = 1.
  EXPECT_EQ(weekday, 1);  // 1 January 2029 is a Monday
}

TEST(DatesTest, FormatDateOrdersAndOptions) {
  Str255 out;
  // Order 2 puts the day first; padding makes 5 into 05 and 3 into 03, and the year is cut to 94.
  FormatDate(5, 3, 1994, true, true, '/', 2, out);
  EXPECT_EQ(out.view(), "05/03/94");
  FormatDate(5, 3, 1994, false, false, '.', 3, out);
  EXPECT_EQ(out.view(), "1994.3.5");
  // Entry order - 1 belongs to `order`. Day, month and year all differ, so no two arrangements can
  // be mistaken for each other.
  const char* by_order[] = {"3-5-1994", "5-3-1994", "1994-3-5",
                            "1994-5-3", "5-1994-3", "3-1994-5"};
  for (int order = 1; order <= 6; ++order) {
    FormatDate(5, 3, 1994, false, false, '-', order, out);
    EXPECT_EQ(out.view(), by_order[order - 1]) << "order " << order;
  }
  // Orders 7 and 0 lie just beyond the two ends of the valid range.
  Str255 untouched("kept");
  FormatDate(5, 3, 1994, true, false, '-', 7, untouched);
  FormatDate(5, 3, 1994, true, false, '-', 0, untouched);
  EXPECT_EQ(untouched.view(), "kept");
  // The year is never padded and a short year is not cut.
  FormatDate(10, 11, 87, true, true, '-', 1, out);
  EXPECT_EQ(out.view(), "11-10-87");
}

}  // namespace
