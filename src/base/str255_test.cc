#include "base/str255.h"

#include <gtest/gtest.h>

namespace {

TEST(Str255Test, LeftAndUpperCase) {
  EXPECT_EQ(Left("06-15-70", 5).view(), "06-15");
  EXPECT_EQ(Left("6-1", 5).view(), "6-1");
  EXPECT_EQ(Left("abc", 0).view(), "");
  EXPECT_EQ(Left("abc", -3).view(), "");
  EXPECT_EQ(UpperCase("/c").view(), "/C");
  EXPECT_EQ(UpperCase("y").view(), "Y");
  EXPECT_EQ(UpperCase("a\x84z{").view(), "A\x84Z{");
}

}  // namespace
