#include "support/date_text.h"

#include <gtest/gtest.h>

#include "host/clock.h"

namespace {

struct DateCase {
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

TEST(DatesTest, FormatDateOrdersAndOptions) {
  Str255 out;
  FormatDate(5, 3, 1994, true, true, '/', 2, out);
  EXPECT_EQ(out.view(), "05/03/94");
  FormatDate(5, 3, 1994, false, false, '.', 3, out);
  EXPECT_EQ(out.view(), "1994.3.5");
  const char* by_order[] = {"3-5-1994", "5-3-1994", "1994-3-5",
                            "1994-5-3", "5-1994-3", "3-1994-5"};
  for (int order = 1; order <= 6; ++order) {
    FormatDate(5, 3, 1994, false, false, '-', order, out);
    EXPECT_EQ(out.view(), by_order[order - 1]) << "order " << order;
  }
  Str255 untouched("kept");
  FormatDate(5, 3, 1994, true, false, '-', 7, untouched);
  FormatDate(5, 3, 1994, true, false, '-', 0, untouched);
  EXPECT_EQ(untouched.view(), "kept");
  // The year is never padded and a short year is not cut.
  FormatDate(10, 11, 87, true, true, '-', 1, out);
  EXPECT_EQ(out.view(), "11-10-87");
}

}  // namespace
