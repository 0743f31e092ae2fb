#ifndef NATALBOX_SUPPORT_HELPERS_H_
#define NATALBOX_SUPPORT_HELPERS_H_

#include <cstdint>
#include <string_view>

#include "base/str255.h"
#include "host/clock.h"
#include "host/file_system.h"

// "Wednesday June 15, 1994".
Str255 LongDateString(const Date& date);
// "06-15-1994".
Str255 NumericDateString(const Date& date);
// Order 1 to 6 picks the arrangement of month, day and year; any other
// order leaves `out` as it was.
void FormatDate(int16_t day, int16_t month, int16_t year, bool leading_zeros,
                bool two_digit_year, char separator, int order, Str255& out);
Str255 Left(const Str255& text, int n);
Str255 UpperCase(const Str255& text);
// A search that fails for any reason but the name's absence ends the run
// with its code, reported at `site`.
bool FileExists(FileSystem& fs, const Str255& path, uint16_t site);
// `dir` + `name`; a whole that does not fit a Str255 ends the run with code
// 3 at `site`, as a cut name could reach another file.
Str255 JoinPath(const Str255& dir, std::string_view name, uint16_t site);
// A number cut to its low 16 bits; 0 for a text that is not a number.
int16_t TextToInt(const Str255& text);
// The same number held at the nearest end of the 16-bit range instead of
// cut, for settings where a wrapped sign would turn a gift into a loss.
int16_t TextToSaturatedInt(const Str255& text);
Str255 IntToText(long value);

#endif  // NATALBOX_SUPPORT_HELPERS_H_
