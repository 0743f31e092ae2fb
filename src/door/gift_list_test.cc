#include "door/gift_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/clock.h"
#include "support/runtime_error.h"
#include "testing/crlf.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

namespace {

constexpr Date kJune15 = {2026, 6, 15, 1};

constexpr const char* kToday = "Monday June 15, 2026";
constexpr const char* kYesterdayFile =
    "Sunday June 14, 2026\r\nAnn\r\nBob\r\n0\r\n0\r\n0\r\n0\r\n";

std::vector<std::string> Lines(const GiftList& list) {
  std::vector<std::string> lines;
  for (const Str255& line : list.lines) lines.emplace_back(line.view());
  return lines;
}

class GiftListTest : public ::testing::Test {
 protected:
  void Load() { LoadGiftList(files, today, list); }
  void Record(const char* name) { RecordRecipient(files, today, list, name); }
  std::string File() const { return files.Get("natalbox.dat"); }

  Date today = kJune15;
  MemoryFileSystem files;
  GiftList list;
};

TEST_F(GiftListTest, MissingFileIsCreatedAndReadBack) {
  Load();
  const std::vector<std::string> fresh = {kToday,     "Not Used", "Not Used",
                                          "Not Used", "Not Used", "Not Used",
                                          "Not Used"};
  EXPECT_EQ(File(), CrLf(fresh));
  // Read back with six lines; the seventh stands as "0".
  std::vector<std::string> in_memory = fresh;
  in_memory[6] = "0";
  EXPECT_EQ(Lines(list), in_memory);
}

TEST_F(GiftListTest, TodaysFileIsTakenAsItStands) {
  // A short file gives empty lines, a longer one its first seven.
  struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(kToday) + "\r\nAnn\r\nBob",
       {kToday, "Ann", "Bob", "", "", "", ""}},
      {CrLf({kToday, "1", "2", "3", "4", "5", "6", "7"}),
       {kToday, "1", "2", "3", "4", "5", "6"}},
  };
  for (const auto& c : cases) {
    files.Put("natalbox.dat", c.bytes);
    Load();
    EXPECT_EQ(Lines(list), c.lines);
    EXPECT_EQ(File(), c.bytes);
  }
}

TEST_F(GiftListTest, ListOfAnotherDayIsResetInMemoryOnly) {
  // Date lines that differ from today's only slightly are another day too.
  const std::string others[] = {kYesterdayFile,
                                "monday June 15, 2026\r\nAnn\r\n",
                                "Monday June 15, 2026 \r\nAnn\r\n", ""};
  for (const std::string& bytes : others) {
    files.Put("natalbox.dat", bytes);
    Load();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{kToday, "Not Used", "0",
                                                     "0", "0", "0", "0"}));
    EXPECT_EQ(File(), bytes);
  }
}

TEST_F(GiftListTest, RecordingShiftsTheNamesAndDropsTheSeventh) {
  Load();
  const char* callers[] = {"C1", "C2", "C3", "C4", "C5", "C6", "C7"};
  for (const char* name : callers) Record(name);
  const std::vector<std::string> expected = {kToday, "C7", "C6", "C5",
                                             "C4",   "C3", "C2"};
  EXPECT_EQ(Lines(list), expected);
  EXPECT_EQ(File(), CrLf(expected));
}

TEST_F(GiftListTest, RecordingOnANewDayKeepsOnlyThatCaller) {
  files.Put("natalbox.dat", kYesterdayFile);
  Load();
  Record("John Smith");
  EXPECT_EQ(File(),
            CrLf({kToday, "John Smith", "Not Used", "0", "0", "0", "0"}));
}

TEST_F(GiftListTest, RecordingDatesTheFileAtTheMomentOfWriting) {
  files.Put("natalbox.dat", CrLf({kToday, "Ann", "0", "0", "0", "0", "0"}));
  Load();
  today = {2026, 6, 16, 2};  // midnight passes during the run
  Record("Bob");
  EXPECT_EQ(File(),
            CrLf({"Tuesday June 16, 2026", "Bob", "Ann", "0", "0", "0", "0"}));
}

// A list that cannot be looked for or opened is no missing list: were it
// taken for one, the rewrite would hold today's caller alone and the day's
// earlier callers could be served again. Any code but "not found" from the
// search (a listing of a deleted current directory among them), and any
// failure to open, ends the load before a change.
TEST_F(GiftListTest, AFailedLookupOrOpenIsAFailureNotAnEmptyList) {
  const std::string day = CrLf({kToday, "E", "D", "C", "B", "A", "Someone"});
  const struct {
    int fail_at;  // 1: the search, 2: the open
    int code;
    const char* report;
  } cases[] = {
      {1, dos::kPathNotFound, "Runtime error 003 at 0134:0007.\r\n"},
      {1, dos::kAccessDenied, "Runtime error 005 at 0134:0007.\r\n"},
      {1, 162, "Runtime error 162 at 0134:0007.\r\n"},
      {2, dos::kFileNotFound, "Runtime error 002 at 0130:0001.\r\n"},
      {2, dos::kPathNotFound, "Runtime error 003 at 0130:0001.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    files.Put("natalbox.dat", day);
    FaultyFileSystem faulty(files, c.fail_at, c.code);
    try {
      LoadGiftList(faulty, today, list);
      ADD_FAILURE() << "loaded";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(FormatReport(end).view(), c.report);
    }
    EXPECT_EQ(File(), day);
    EXPECT_EQ(faulty.journal().size(), static_cast<size_t>(c.fail_at));
  }
}

}  // namespace
