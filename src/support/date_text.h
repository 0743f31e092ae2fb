#ifndef NATALBOX_SUPPORT_DATE_TEXT_H_
#define NATALBOX_SUPPORT_DATE_TEXT_H_

#include <cstdint>

#include "base/str255.h"
#include "host/clock.h"

// "Wednesday June 15, 1994".
Str255 LongDateString(const Date& date);
// "06-15-1994".
Str255 NumericDateString(const Date& date);
// Order 1 to 6 picks the arrangement of month, day and year; any other
// order leaves `out` as it was.
void FormatDate(int16_t day, int16_t month, int16_t year, bool leading_zeros,
                bool two_digit_year, char separator, int order, Str255& out);

#endif  // NATALBOX_SUPPORT_DATE_TEXT_H_
