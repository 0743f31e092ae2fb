/*
 * Checks how texts become 16-bit numbers and how numbers become texts. Tables of texts and
 * expected values run through TextToInt and TextToSaturatedInt, which share one parser, so a
 * malformed text gives 0 in both. A last test covers IntToText.
 */
#include "support/number_text.h"

#include <gtest/gtest.h>

namespace {

// Leading spaces are skipped, but a trailing one spoils the number. The cut keeps the low 16 bits:
// 40000 is 0x9C40, which reads as 40000 - 65536 = -25536. -2147483648 gives 0 because the limit
// applies to the magnitude, before the sign.
TEST(TextToIntTest, Conversions) {
  struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {" 30", 30},       {"30 ", 0},         {"", 0},
      {"   ", 0},        {"-5", -5},         {"+7", 7},
      {"$1F", 31},       {"$1f", 31},        {"-$10", -16},
      {"abc", 0},        {"2147483648", 0},  {"2147483647", -1},
      {"40000", -25536}, {"65536", 0},       {"+", 0},
      {"-", 0},          {"$", 0},           {"$FFFFFFFF", -1},
      {"$100000000", 0}, {"\t5", 0},         {"1 2", 0},
      {"0030", 30},      {"32767", 32767},   {"-32768", -32768},
      {"5-", 0},         {"99999999999", 0}, {"-2147483648", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// The same parse as TextToInt; only what lies beyond 16 bits differs.
TEST(TextToIntTest, SaturatedConversionStopsAtTheNearestEnd) {
  // A hexadecimal is judged as a signed 32-bit pattern: $FFFFFFFF is already -1 and fits, while
  // $80000000 is the lowest 32-bit value and stops at -32768.
  struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"32767", 32767},
      {"32768", 32767},
      {"99999", 32767},
      {"-32768", -32768},
      {"-32769", -32768},
      {"-40000", -32768},
      {"2147483647", 32767},
      {"-2147483647", -32768},
      {"$8000", 32767},
      {"-$8000", -32768},
      {"$7FFF", 32767},
      {"$FFFFFFFF", -1},
      {"$80000000", -32768},
      // Past 32 bits too, whatever the length.
      {"2147483648", 32767},
      {"-2147483648", -32768},
      {"99999999999", 32767},
      {"-99999999999", -32768},
      {"99999999999999999999", 32767},
      {"-99999999999999999999", -32768},
      {"$100000000", 32767},
      {"-$100000000", -32768},
      {"99999999999 ", 0},
      {"99999999999999999999x", 0},
      {" 30", 30},
      {"30 ", 0},
      {"", 0},
      {"abc", 0},
      {"-5", -5},
      {"+7", 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextToSaturatedInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(IntToTextTest, DigitsAndSign) {
  EXPECT_EQ(IntToText(-29536).view(), "-29536");
  EXPECT_EQ(IntToText(1800).view(), "1800");
  EXPECT_EQ(IntToText(0).view(), "0");
  EXPECT_EQ(IntToText(-32768).view(), "-32768");
}

}  // namespace
