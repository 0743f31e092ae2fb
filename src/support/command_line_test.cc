/*
 * Checks that ArgCount and ArgText number arguments alike however the host has grouped them into
 * strings.
 */
#include "support/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(ArgsTest, SplitAtBlanksAndControlBytes) {
  const char* argv[] = {"natalbox", "  c:\\sf   /x"};
  const CommandLine argv_line{2, argv};
  EXPECT_EQ(ArgCount(argv_line), 2);
  EXPECT_EQ(ArgText(argv_line, 1).view(), "c:\\sf");
  EXPECT_EQ(ArgText(argv_line, 2).view(), "/x");
  EXPECT_EQ(ArgText(argv_line, 3).view(), "");

  // The empty string is skipped and the tab splits the last one, so /c, a and b are arguments 1, 2
  // and 3.
  const char* split[] = {"natalbox", "", "/c", "a\tb"};
  const CommandLine split_line{4, split};
  EXPECT_EQ(ArgCount(split_line), 3);  // an empty argument is no argument
  EXPECT_EQ(ArgText(split_line, 1).view(), "/c");
  EXPECT_EQ(ArgText(split_line, 3).view(), "b");

  const char* none[] = {"natalbox"};
  const CommandLine none_line{1, none};
  EXPECT_EQ(ArgCount(none_line), 0);
  EXPECT_EQ(ArgText(none_line, 1).view(), "");
}

}  // namespace
