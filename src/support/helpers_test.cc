/*
 * Checks the date, number, string and path helpers, mostly against tables of fixed results. The
 * two number tables show that the conversions agree within 16 bits and part beyond them. The file
 * searches run on a real temporary directory, and calls that should end the program go through
 * RunToEnd, which gives back the status and the report.
 */
#include "support/helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "support/text_file.h"
#include "testing/program_end.h"
#include "testing/temp_dir.h"

namespace {

struct DateCase {
  // Filled as year, month, day and weekday, with Sunday as 0, so the 3 in the first case is
  // Wednesday.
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
  // Without padding the 3 and the 5 stay single digits, and order 3 puts the year first.
  FormatDate(5, 3, 1994, false, false, '.', 3, out);
  EXPECT_EQ(out.view(), "1994.3.5");
  const char* by_order[] = {"3-5-1994", "5-3-1994", "1994-3-5",
                            "1994-5-3", "5-1994-3", "3-1994-5"};
  for (int order = 1; order <= 6; ++order) {
    FormatDate(5, 3, 1994, false, false, '-', order, out);
    EXPECT_EQ(out.view(), by_order[order - 1]) << "order " << order;
  }
  // FormatDate must return for orders 7 and 0 before it writes anything.
  Str255 untouched("kept");
  FormatDate(5, 3, 1994, true, false, '-', 7, untouched);
  FormatDate(5, 3, 1994, true, false, '-', 0, untouched);
  EXPECT_EQ(untouched.view(), "kept");
  // The year is never padded and a short year is not cut.
  FormatDate(10, 11, 87, true, true, '-', 1, out);
  EXPECT_EQ(out.view(), "11-10-87");
}

TEST(TextToIntTest, Conversions) {
  // "2147483647" is 0x7FFFFFFF, whose low 16 bits 0xFFFF read as -1; one more is past the decimal
  // limit and counts as no number. Hexadecimal goes up to $FFFFFFFF. Spaces are allowed in front
  // but not behind, and a tab is not allowed at all.
  struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {" 30", 30},       {"30 ", 0},        {"", 0},
      {"   ", 0},        {"-5", -5},        {"+7", 7},
      {"$1F", 31},       {"$1f", 31},       {"-$10", -16},
      {"abc", 0},        {"2147483648", 0}, {"2147483647", -1},
      {"40000", -25536}, {"65536", 0},      {"+", 0},
      {"-", 0},          {"$", 0},          {"$FFFFFFFF", -1},
      {"$100000000", 0}, {"\t5", 0},        {"1 2", 0},
      {"0030", 30},      {"32767", 32767},  {"-32768", -32768},
      {"5-", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// The same parse as TextToInt; only what lies beyond 16 bits differs.
TEST(TextToIntTest, SaturatedConversionStopsAtTheNearestEnd) {
  // $8000 is 32768 and stops at 32767, while $FFFFFFFF is already -1 as a 32-bit number and stays.
  // $80000000 is the lowest 32-bit number and stops at -32768. A text past the 32-bit limits gives
  // 0, not an end of the range.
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
      {"2147483648", 0},
      {"$100000000", 0},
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

TEST(StringHelpersTest, IntToTextLeftUpperCase) {
  EXPECT_EQ(IntToText(-29536).view(), "-29536");
  EXPECT_EQ(IntToText(1800).view(), "1800");
  EXPECT_EQ(IntToText(0).view(), "0");
  EXPECT_EQ(IntToText(-32768).view(), "-32768");
  EXPECT_EQ(Left("06-15-70", 5).view(), "06-15");
  // A text shorter than the count comes back whole; a count of 0 or below gives an empty one.
  EXPECT_EQ(Left("6-1", 5).view(), "6-1");
  EXPECT_EQ(Left("abc", 0).view(), "");
  EXPECT_EQ(Left("abc", -3).view(), "");
  EXPECT_EQ(UpperCase("/c").view(), "/C");
  EXPECT_EQ(UpperCase("y").view(), "Y");
  // The { follows z directly in ASCII, so it checks the upper edge of the range; the byte 0x84 is
  // no ASCII letter and stays.
  EXPECT_EQ(UpperCase("a\x84z{").view(), "A\x84Z{");
}

// Searches the real disk by relative path, so the caller's TempDir must already be set up.
bool Exists(const char* path) {
  HostFileSystem disk;
  return FileExists(disk, path, site::kConfigCheck);
}

TEST(FileExistsTest, EntriesOfEveryKindAndWildcards) {
  TempDir dir;
  dir.Write(".hidden", "x");
  dir.Write("sub/DOOR.SYS", "x");
  EXPECT_TRUE(Exists(".hidden"));
  EXPECT_TRUE(Exists("sub"));
  EXPECT_TRUE(Exists("SUB"));
  EXPECT_TRUE(Exists("sub\\door.sys"));
  EXPECT_TRUE(Exists("sub\\*.SYS"));
  EXPECT_TRUE(Exists("sub\\D??R.sys"));
  // A pattern without a match, a missing name and a missing directory on the way all count as
  // absence, not as failure.
  EXPECT_FALSE(Exists("sub\\*.dat"));
  EXPECT_FALSE(Exists("missing"));
  EXPECT_FALSE(Exists("nodir\\door.sys"));
  EXPECT_FALSE(Exists(".hidden\\door.sys"));  // a file on the way
  EXPECT_FALSE(Exists(""));
}

// A search that fails is no absence: it ends the run with its code.
TEST(FileExistsTest, FailedSearchEndsTheRun) {
  TempDir dir;
  dir.Write("sub/DOOR.SYS", "x");
  Ending ending = RunToEnd([] {
    // Every descriptor taken: the directory cannot be opened for the search.
    struct Taken {
      std::vector<int> fds;
      // Frees the descriptors when the step is left; otherwise later code could open no file.
      ~Taken() {
        for (int fd : fds) close(fd);
      }
    } taken;
    // dup returns -1 once the process has no descriptor left, which ends the loop.
    for (int fd; (fd = dup(0)) >= 0;) taken.fds.push_back(fd);
    Exists("SUB\\door.sys");
  });
  // The same code, 4, is both the exit status and the number in the report.
  EXPECT_EQ(ending.status, 4);
  EXPECT_EQ(ending.report, "Runtime error 004 at 0313:0007.\r\n");
}

TEST(JoinPathTest, AWholeThatDoesNotFitEndsTheRun) {
  // With five more characters the whole is 255 long and fits; with six it is 256, and the run ends
  // instead of cutting the name.
  const Str255 dir(std::string(250, 'd'));
  EXPECT_EQ(JoinPath(dir, "\\abcd", site::kSfDoorsRead).view(),
            std::string(250, 'd') + "\\abcd");
  Ending ending =
      RunToEnd([&] { JoinPath(dir, "\\abcde", site::kSfDoorsRead); });
  EXPECT_EQ(ending.status, 3);
  EXPECT_EQ(ending.report, "Runtime error 003 at 0140:0001.\r\n");
}

}  // namespace
