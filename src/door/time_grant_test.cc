#include "door/time_grant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/crlf.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/program_end.h"

namespace {

// Level and minimum go through the same conversion, and text that is no number counts as 0: level
// "0" meets "abc", while "-1" misses an empty minimum. A leading $ marks hexadecimal, so "$10" is
// 16 and just meets "16".
TEST(EligibleForTimeTest, LevelAgainstMinimum) {
  struct {
    const char* level;
    const char* minimum;
    bool eligible;
  } cases[] = {
      {"10", "10", true},
      {"9", "10", false},
      {"11", "10", true},
      {"0", "", true},
      {"-1", "", false},
      {"0", "abc", true},
      {"  12", "10", true},
      {"12 ", "10", false},  // trailing blank: 0
      {"-5", "-6", true},
      {"-7", "-6", false},
      {"$10", "16", true},
      // Beyond 16 bits the level and the minimum stop at the nearest end.
      {"40000", "5", true},
      {"5", "40000", false},
      {"-40000", "-32768", true},
      {"32767", "99999", true},
      {"-32769", "-32767", false},
      {"", "0", true},
  };
  for (const auto& c : cases) {
    DoorLines door;
    door[15] = c.level;
    Config config;
    config[kMinSecurity] = c.minimum;
    EXPECT_EQ(EligibleForTime(door, config), c.eligible)
        << "level '" << c.level << "', minimum '" << c.minimum << "'";
  }
}

// Numbers of any length past 32 bits stop at the nearest end too: a level
// or a minimum of 10, 11 or 20 digits, of either sign.
constexpr const char* kBeyond32Bits[] = {"2147483648", "99999999999",
                                         "99999999999999999999"};

TEST(EligibleForTimeTest, NumbersOfAnyLengthStopAtTheNearestEnd) {
  for (const char* digits : kBeyond32Bits) {
    // A number that wrapped at 32 bits would change sign: 2147483648 would turn negative and miss
    // the minimum of 10. Held at the end it becomes 32767, which is why a level of "32767" still
    // meets it as a minimum.
    const std::string huge = digits;
    const struct {
      std::string level;
      std::string minimum;
      bool eligible;
    } cases[] = {
        {huge, "10", true},       {"20", huge, false},
        {"32767", huge, true},    {"-" + huge, "10", false},
        {"20", "-" + huge, true}, {"-32768", "-" + huge, true},
    };
    for (const auto& c : cases) {
      DoorLines door;
      door[15] = Str255(c.level);
      Config config;
      config[kMinSecurity] = Str255(c.minimum);
      EXPECT_EQ(EligibleForTime(door, config), c.eligible)
          << "level '" << c.level << "', minimum '" << c.minimum << "'";
    }
  }
}

std::string Numbered(int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i <= to; ++i) lines.push_back("L" + std::to_string(i));
  return CrLf(lines);
}

class GrantTimeTest : public ::testing::Test {
 protected:
  // The drop directory under a name in other letter case than the code's.
  void Grant(const char* minutes) {
    Config config;
    config[kExtraMinutes] = minutes;
    grant = {};
    sf = GrantTime(files, Path(), config, grant);
  }
  static Str255 Path() { return Str255("\\bbs\\Node1\\sfdoors.dat"); }
  void Lay(std::string_view bytes) {
    files.Put("/bbs/Node1/SFDOORS.DAT", bytes);
  }
  // Reads the name the file was laid under, so a rewrite that made a second file in the letter
  // case of Path() would show the old bytes here.
  std::string Result() const { return files.Get("/bbs/Node1/SFDOORS.DAT"); }

  MemoryFileSystem files;
  SfDoorsLines sf;
  TimeGrant grant;
};

// The edge lies between 546 and 547 minutes: 546 * 60 = 32760 still fits 16 bits, 547 * 60 = 32820
// does not and becomes 32767. Below zero, -547 gives -32820, which stops at -32768.
TEST_F(GrantTimeTest, Line16HoldsTheMinutesInSeconds) {
  struct {
    const char* minutes;
    const char* seconds;
  } cases[] = {
      {"30", "1800"},
      {"546", "32760"},
      {"-546", "-32760"},
      {"0", "0"},
      {"", "0"},
      {"thirty", "0"},
      {"30 ", "0"},
      {"-5", "-300"},
      {"$1E", "1800"},
      // Beyond the 16-bit seconds: the nearest end, never a wrapped sign.
      {"547", "32767"},
      {"600", "32767"},
      {"-547", "-32768"},
      {"32767", "32767"},
      {"32768", "32767"},
      {"99999", "32767"},
      {"-40000", "-32768"},
      {"$8000", "32767"},
      {"2147483648", "32767"},
      {"99999999999", "32767"},
      {"99999999999999999999", "32767"},
      {"-2147483648", "-32768"},
      {"-99999999999", "-32768"},
      {"-99999999999999999999", "-32768"},
  };
  for (const auto& c : cases) {
    Lay(Numbered(1, 34));
    Grant(c.minutes);
    std::string expected =
        Numbered(1, 15) + c.seconds + "\r\n" + Numbered(17, 34);
    EXPECT_EQ(Result(), expected) << "minutes '" << c.minutes << "'";
    EXPECT_EQ(sf[16].view(), c.seconds);
  }
}

TEST_F(GrantTimeTest, KeepsWhatLiesBeyondTheLinesItKnows) {
  const std::string long_line = std::string(255, 'a') + "TAIL";
  // Lines 1 to 34 in the BBS's own forms: a long line, one with a lone LF
  // inside it, a lone CR ending, and a long line 16 that is replaced whole.
  std::string lines_1_to_15 = "L1\r\nJohn Smith\r\n" + long_line +
                              "\r\nL4 \n inside\r\nL5\r" + Numbered(6, 15);
  // Longer than the 255 bytes a line holds in memory, so the test fails if the 45 bytes past them
  // are copied behind the new time.
  std::string old_line_16 = std::string(300, '9') + "\r\n";
  std::string beyond = "L35\rL36\nL37\r\n" + long_line + "\r\nlast, no end";
  Lay(lines_1_to_15 + old_line_16 + Numbered(17, 34) + beyond +
      "\x1A after the end of text\r\n");
  Grant("30");
  EXPECT_EQ(Result(), "L1\r\nJohn Smith\r\n" + long_line +
                          "\r\nL4 \n inside\r\nL5\r\n" + Numbered(6, 15) +
                          "1800\r\n" + Numbered(17, 34) + beyond);
  EXPECT_EQ(sf[kSfDoorsNameLine].view(), "John Smith");
  // Only the line in memory is cut at 255 bytes; the file keeps its TAIL.
  EXPECT_EQ(sf[3].view(), std::string(255, 'a'));
}

// A byte 0 is a byte of its line like any other: nothing after it is lost,
// in the lines read or in what is copied past them.
TEST_F(GrantTimeTest, AByte0IsAnOrdinaryByteOfItsLine) {
  // Built by count, because a string made from a plain literal would end at the zero byte.
  const std::string zero(1, '\0');
  const std::string line_2 = "Jo" + zero + "hn";
  const std::string beyond = "L35 " + zero + " after\r\n" + zero + "\r\nlast";
  Lay("L1\r\n" + line_2 + "\r\n" + Numbered(3, 15) + "old" + zero + "16\r\n" +
      Numbered(17, 33) + "L34" + zero + "\r\n" + beyond);
  Grant("2");
  EXPECT_EQ(Result(), "L1\r\n" + line_2 + "\r\n" + Numbered(3, 15) + "120\r\n" +
                          Numbered(17, 33) + "L34" + zero + "\r\n" + beyond);
  EXPECT_EQ(sf[kSfDoorsNameLine].view(), line_2);
}

TEST_F(GrantTimeTest, ShortFileIsWrittenBackWith34Lines) {
  struct {
    std::string bytes;
    std::string lines_1_to_3;
  } cases[] = {
      {"L1\r\nJane\r\nL3", "L1\r\nJane\r\nL3\r\n"},
      {"L1\r\nJane\x1AL3\r\n", "L1\r\nJane\r\n\r\n"},
      {"", "\r\n\r\n\r\n"},
  };
  for (const auto& c : cases) {
    Lay(c.bytes);
    Grant("1");
    std::string expected = c.lines_1_to_3;
    for (int i = 4; i <= 34; ++i) expected += i == 16 ? "60\r\n" : "\r\n";
    EXPECT_EQ(Result(), expected);
  }
}

TEST_F(GrantTimeTest, UnreadableFileEndsTheRunAndChangesNothing) {
  // An entry below the file's own path makes that path a directory, so opening it to read fails
  // with code 5. The old file is opened before the new one is created, hence no further name may
  // appear.
  files.Put("/bbs/Node1/SFDOORS.DAT/inside", "a directory in the file's place");
  Ending ending = RunToEnd([&] { Grant("30"); });
  EXPECT_EQ(ending.status, 5);
  EXPECT_EQ(ending.report, "Runtime error 005 at 0140:0001.\r\n");
  EXPECT_EQ(files.Names(),
            std::vector<std::string>{"/bbs/Node1/SFDOORS.DAT/inside"});
}

TEST_F(GrantTimeTest, TakingBackGivesLine16ItsOldTextAgain) {
  const std::string old_file = Numbered(1, 15) + "120\r\n" + Numbered(17, 40);
  Lay(old_file);
  Grant("30");
  TakeBackTime(files, Path(), grant);
  EXPECT_EQ(Result(), old_file);
  EXPECT_EQ(files.Names(), std::vector<std::string>{"/bbs/Node1/SFDOORS.DAT"});
}

// Only the grant's own line 16 is taken back; a file that does not hold it
// is not rewritten at all.
TEST_F(GrantTimeTest, TakingBackLeavesALine16ThatIsNotTheGrant) {
  const struct {
    const char* what;
    const char* now_line_16;
  } cases[] = {
      {"the grant never took the old file's place", "120"},
      {"another program wrote line 16 since", "600"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lay(Numbered(1, 15) + "120\r\n" + Numbered(17, 34));
    Grant("30");
    const std::string now =
        Numbered(1, 15) + c.now_line_16 + "\r\n" + Numbered(17, 34);
    Lay(now);
    // Set to fail nothing; it serves for its journal. In the "120" case a needless rewrite would
    // put "120" over "120" and leave equal bytes, so only the absence of an open-replace step
    // shows that the file was left alone.
    FaultyFileSystem journal(files, 0, 0);
    TakeBackTime(journal, Path(), grant);
    EXPECT_EQ(Result(), now);
    for (const std::string& op : journal.journal())
      EXPECT_EQ(op.rfind("open-replace", 0), std::string::npos);
  }
}
}  // namespace
