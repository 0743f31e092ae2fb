/*
 * Turns a date into text, either in a long form with names or in a numeric form whose order,
 * separator, padding and year length the caller picks. The numeric string is one fixed choice of
 * FormatDate's options. The weekday is taken from the date as given, not worked out from the day.
 */
#include "support/date_text.h"

#include <time.h>

#include "support/number_text.h"

Str255 LongDateString(const Date& date) {
  // The program never sets a locale, so the names are the C locale's English.
  struct tm fields = {};
  // %A and %B read just these two fields, so the rest can stay 0. tm_mon counts from 0: June is 5.
  fields.tm_wday = date.day_of_week;
  fields.tm_mon = date.month - 1;
  char names[32];
  const size_t n = strftime(names, sizeof names, "%A %B ", &fields);
  Str255 text(std::string_view(names, n));
  text.Append(IntToText(date.day).view());
  text.Append(", ");
  text.Append(IntToText(date.year).view());
  return text;
}

void FormatDate(int16_t day, int16_t month, int16_t year, bool leading_zeros,
                bool two_digit_year, char separator, int order, Str255& out) {
  Str255 d = Left(IntToText(day), 2);
  Str255 m = Left(IntToText(month), 2);
  Str255 y = Left(IntToText(year), 4);
  if (leading_zeros) {
    if (day < 10) d = Str255("0") + d;
    if (month < 10) m = Str255("0") + m;
  }
  // 1994 becomes "94", while 87 has only two characters and stays whole.
  if (two_digit_year && y.size() == 4) y = Str255(y.view().substr(2, 2));
  const Str255* parts[3];
  switch (order) {
    case 1:
      parts[0] = &m, parts[1] = &d, parts[2] = &y;
      break;
    case 2:
      parts[0] = &d, parts[1] = &m, parts[2] = &y;
      break;
    case 3:
      parts[0] = &y, parts[1] = &m, parts[2] = &d;
      break;
    case 4:
      parts[0] = &y, parts[1] = &d, parts[2] = &m;
      break;
    case 5:
      parts[0] = &d, parts[1] = &y, parts[2] = &m;
      break;
    case 6:
      parts[0] = &m, parts[1] = &y, parts[2] = &d;
      break;
    default:
      return;
  }
  // Reached only with a valid order, so `out` is not touched before.
  out = *parts[0];
  out.Append(separator);
  out.Append(parts[1]->view());
  out.Append(separator);
  out.Append(parts[2]->view());
}

Str255 NumericDateString(const Date& date) {
  Str255 text;
  FormatDate(static_cast<int16_t>(date.day), static_cast<int16_t>(date.month),
             static_cast<int16_t>(date.year), true, false, '-', 1, text);
  return text;
}
