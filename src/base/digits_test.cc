/*
 * Checks number formatting both directly, through a table of values, bases and widths, and in the
 * finished text of a runtime error report.
 */
#include "base/digits.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/runtime_error.h"

namespace {

TEST(WriteDigitsTest, BasesWidthsAndSigns) {
  struct {
    long value;
    int base;
    int width;
    std::string_view text;
  } cases[] = {
      {0, 10, 0, "0"},
      {-29536, 10, 0, "-29536"},
      {-9223372036854775807L - 1, 10, 0, "-9223372036854775808"},
      {7, 10, 3, "007"},
      {160, 10, 3, "160"},
      {1234, 10, 3, "1234"},  // a width is the least, never a cut
      {0x0313, 16, 4, "0313"},
      {0xBEEF, 16, 4, "BEEF"},
      {0xabc, 16, 0, "ABC"},
      {25, 10, 2, "25"},
  };
  for (const auto& c : cases) {
    // WriteDigits takes no buffer size, so the array must hold the longest case: 20 characters,
    // for the lowest long.
    char out[kMaxDigits + 8];
    const char* end = WriteDigits(out, c.value, c.base, c.width);
    // WriteDigits adds no terminating null, so the text's length comes from the returned end.
    EXPECT_EQ(std::string_view(out, end - out), c.text)
        << c.value << " base " << c.base << " width " << c.width;
  }
}

TEST(WriteDigitsTest, ReportShowsThreeDigitsAndUpperCaseHex) {
  EXPECT_EQ(FormatReport({5, true, 0x0140, 0x0001}).view(),
            "Runtime error 005 at 0140:0001.\r\n");
  // Only the status's last three digits fit the report.
  EXPECT_EQ(FormatReport({1160, true, 0xFACE, 0x00AB}).view(),
            "Runtime error 160 at FACE:00AB.\r\n");
}

}  // namespace
