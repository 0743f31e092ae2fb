#include "base/str255.h"

#include <gtest/gtest.h>

#include <string>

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

// A full text pushes its last byte out; nothing is ever written past the
// 255 bytes, here into the guard that follows them.
TEST(Str255Test, InsertKeepsToTheCapacity) {
  const std::string full(Str255::kCapacity, 'a');
  const struct {
    int index;
    std::string after;
  } kCases[] = {
      {0, "X" + full.substr(0, 254)},
      {1, "aX" + full.substr(0, 253)},
      {254, full.substr(0, 254) + "X"},
      {255, full},  // at the end of a full text: nothing to keep
      {256, full},
      {-1, full},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    struct {
      Str255 text;
      char guard = 'g';
    } guarded;
    static_assert(sizeof guarded == sizeof(Str255) + 1);
    guarded.text = Str255(full);
    guarded.text.Insert(c.index, 'X');
    EXPECT_EQ(guarded.text.view(), c.after);
    EXPECT_EQ(guarded.guard, 'g');
  }
  Str255 short_text = "ac";
  short_text.Insert(1, 'b');
  short_text.Insert(3, 'd');
  short_text.Insert(5, 'x');  // past the end
  EXPECT_EQ(short_text.view(), "abcd");
}

}  // namespace
