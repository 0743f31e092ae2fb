// Door runs of the built program on BBS trees: the birthday decision, the
// daily list across runs and days, the time grant, the callers log, drop
// files as BBS software writes them, and what each end leaves on the screen
// and in the files, failures included.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "testing/crlf.h"
#include "testing/served_tree.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Runs the built door in a terminal under a fixed clock and compares what it leaves behind with
// expected results. The tests fill a temporary tree through LayOut, then RunDoor starts the
// program between two snapshots, so an Outcome holds the exit status, the final screen and the
// paths that changed. ExpectedRows and ListFile build the expected screen rows and list bytes from
// shared constants. Failure cases go through ExpectFailure, which damages a laid-out tree before
// the run. A tree must be laid out first, and later visits reuse the same directory.
constexpr const char* kJune15 = "@2026-06-15 12:00:00";  // a Monday
// The long form of kJune15's date, as the door shows it and writes it in the list. This and
// kYesterday have to move together with kJune15.
constexpr const char* kToday = "Monday June 15, 2026";
constexpr const char* kYesterday = "Sunday June 14, 2026";

constexpr const char* kSfDoors = "node1/SFDOORS.DAT";
constexpr const char* kPlain = "display/sfbday.BBS";
constexpr const char* kColour = "display/sfbday.clr";
constexpr const char* kLog = "work/CALLERS.LOG";
constexpr const char* kList = "door/natalbox.dat";

// The changed paths of a run that serves the default caller in full. ElementsAreArray compares
// order too, so these stand in the order in which ChangedPaths gives them.
const std::vector<std::string> kServedFiles = ServedFiles({});

struct Outcome {
  int status;
  ScreenImage screen;
  std::vector<std::string> changed;
};

// Starts the door with the tree's door directory as its working directory and waits for it to end.
// Whatever a test did to the tree beforehand is already in the first snapshot, so Outcome::changed
// names only what the run itself altered.
Outcome RunDoor(const TempDir& dir, const char* fake_time = kJune15,
                bool as_user = false,
                std::vector<std::string> args = {"node1"}) {
  // Each argument becomes a path inside the tree, "node1" as well as "node1\". A switch such as /C
  // would be turned into a path too, so tests of switches start a Terminal themselves.
  for (std::string& arg : args) arg = dir.Path(arg);
  Tree before = e2e::Snapshot(dir);
  Terminal term({.args = args,
                 .cwd = dir.Path("door"),
                 .fake_time = fake_time,
                 .as_user = as_user});
  Outcome outcome;
  // The wait comes before the screen and the second snapshot are taken, so both show the finished
  // run and not a state halfway.
  outcome.status = term.WaitExit();
  outcome.screen = term.Screen();
  outcome.changed = ChangedPaths(before, e2e::Snapshot(dir));
  return outcome;
}

// Two blanks, the mark and one more blank put the mark in column 3 and the text in column 5, the
// two columns whose colours are checked below.
std::string Marked(const std::string& text) { return "  ■ " + text; }

// Rows 11 to 14 as a run leaves them.
std::vector<std::string> StatusRows(const ScreenImage& screen) {
  return {screen.Row(11), screen.Row(12), screen.Row(13), screen.Row(14)};
}

// The first row is fixed to kToday, so this fits only runs at kJune15. Without a row14 the last
// element is an empty string, not a mark with nothing after it.
std::vector<std::string> ExpectedRows(const char* row13,
                                      const char* row14 = "") {
  return {Marked(kToday), Marked("Reading DOOR.SYS"), Marked(row13),
          *row14 ? Marked(row14) : ""};
}

constexpr const char* kIsToday = "Users Birthday Is Today!";
constexpr const char* kNotToday = "Users Birthday Is Not Today!";
constexpr const char* kServedBefore = "Users has already received their gift!";

// Holds the default caller's name, so it can be compared only after runs for John Smith.
const std::string kEntry = CrLf({
    "   -------------------------------------------------",
    "       Natalbox v2.5",
    "        John Smith Received a Gift!",
    "   -------------------------------------------------",
    " ",
});

// Puts the date in front of the names, which are taken by value so that the caller's list stays as
// it was. Six names give the seven lines of a full list.
std::string ListFile(const char* date, std::vector<std::string> names) {
  names.insert(names.begin(), date);
  return CrLf(names);
}

TEST(DoorRunTest, ServesABirthdayCallerOnce) {
  TempDir dir;
  LayOut(dir, {});
  Outcome first = RunDoor(dir);
  SCOPED_TRACE(first.screen.Dump());
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(StatusRows(first.screen), ExpectedRows(kIsToday));
  // Row 14 is left out because a first visit writes nothing there.
  for (int row = 11; row <= 13; ++row) {
    EXPECT_EQ(first.screen.At(3, row).fg, 12) << row;
    EXPECT_EQ(first.screen.At(5, row).fg, 15) << row;
  }
  for (int row = 15; row <= 25; ++row) EXPECT_EQ(first.screen.Row(row), "");
  EXPECT_EQ(first.screen.bells, 0);
  EXPECT_THAT(first.changed, ElementsAreArray(kServedFiles));

  std::vector<std::string> sf_doors = CallerSfDoors("John Smith");
  sf_doors[15] = "1800";
  EXPECT_EQ(dir.Read(kSfDoors), CrLf(sf_doors));
  EXPECT_EQ(dir.Read(kLog), "   earlier caller\r\n" + kEntry);
  // The caller takes the first place and the other five keep their placeholder.
  EXPECT_EQ(dir.Read(kList),
            ListFile(kToday, {"John Smith", "Not Used", "Not Used", "Not Used",
                              "Not Used", "Not Used"}));
  EXPECT_THAT(dir.Read(kPlain),
              testing::HasSubstr("We hope you enjoy an extra 30 minutes!"));

  // No new LayOut here: the second run has to meet the list the first one left. It finds the name
  // and changes no file, so the time is not granted twice.
  Outcome again = RunDoor(dir);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(StatusRows(again.screen), ExpectedRows(kIsToday, kServedBefore));
  EXPECT_THAT(again.changed, ElementsAre());
}

// The birthday decision: line 32's MM-DD against today's, then line 10
// against the seven lines of the day's list.
TEST(DoorRunTest, DecidesOnMonthDayAndAnExactName) {
  // kNot is no birthday, kServed a birthday whose name is already on the list, and kDue a birthday
  // that gets the gift.
  enum Verdict { kNot, kServed, kDue };
  // Holds two near misses of "John Smith", one in capitals and one with a trailing blank, so a
  // comparison that folded case or trimmed would wrongly find him. The literal "Not Used" and "0"
  // are there to be matched as names.
  const std::string today_list = ListFile(
      kToday, {"JOHN SMITH", "John Smith ", "Not Used", "0", "0", "0"});
  struct {
    const char* what;
    const char* date;
    std::string birth;
    std::string name;
    // Without a value the run starts with no list and has to create one, which is why the expected
    // changes below depend on it.
    std::optional<std::string> list;
    Verdict verdict;
  } cases[] = {
      {"the year plays no part", kJune15, "06-15-99", "John Smith", {}, kDue},
      {"a year of four digits", kJune15, "06-15-1970", "John Smith", {}, kDue},
      {"no leading zero", kJune15, "6-15-70", "John Smith", {}, kNot},
      {"slashes", kJune15, "06/15/70", "John Smith", {}, kNot},
      {"year first", kJune15, "70-06-15", "John Smith", {}, kNot},
      {"month and day alone", kJune15, "06-15", "John Smith", {}, kDue},
      {"cut short", kJune15, "06-1", "John Smith", {}, kNot},
      {"empty", kJune15, "", "John Smith", {}, kNot},
      {"the day before", kJune15, "06-14-70", "John Smith", {}, kNot},
      {"29 February on 29 February",
       "@2028-02-29 08:00:00",
       "02-29-80",
       "John Smith",
       {},
       kDue},
      {"29 February on 28 February",
       "@2027-02-28 08:00:00",
       "02-29-80",
       "John Smith",
       {},
       kNot},
      {"29 February on 1 March",
       "@2027-03-01 08:00:00",
       "02-29-80",
       "John Smith",
       {},
       kNot},
      {"other case and a trailing blank do not match", kJune15, "06-15-70",
       "John Smith", today_list, kDue},
      {"the exact name matches", kJune15, "06-15-70", "JOHN SMITH", today_list,
       kServed},
      {"a placeholder name matches", kJune15, "06-15-70", "Not Used",
       today_list, kServed},
      {"\"0\" matches a list reset for the day", kJune15, "06-15-70", "0",
       ListFile(kYesterday, {"0", "0", "0", "0", "0", "0"}), kServed},
      // A new list is read back with six lines; its seventh stands as "0".
      {"\"0\" against a new list", kJune15, "06-15-70", "0", {}, kServed},
      {"the date line counts as a name", kJune15, "06-15-70", kToday,
       today_list, kServed},
      {"served yesterday", kJune15, "06-15-70", "John Smith",
       ListFile(kYesterday, {"John Smith", "0", "0", "0", "0", "0"}), kDue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, {.name = c.name, .birth = c.birth, .list = c.list});
    Outcome run = RunDoor(dir, c.date);
    EXPECT_EQ(run.status, 0);
    // A caller already served still sees that it is the birthday; only row 14 tells kServed from
    // kDue.
    const char* row13 = c.verdict == kNot ? kNotToday : kIsToday;
    const char* row14 = c.verdict == kServed ? kServedBefore : "";
    EXPECT_EQ(run.screen.Row(13), Marked(row13));
    EXPECT_EQ(run.screen.Row(14), *row14 ? Marked(row14) : "");
    // Three outcomes: a gift changes the full set of files, a run without a gift that found no
    // list writes just the new list, and one that found a list leaves everything alone, even if
    // that list is yesterday's.
    if (c.verdict == kDue) {
      EXPECT_THAT(run.changed, ElementsAreArray(kServedFiles));
    } else if (!c.list) {
      EXPECT_THAT(run.changed, ElementsAre(kList));
    } else {
      EXPECT_THAT(run.changed, ElementsAre());
    }
  }
}

// A caller born on the last day of any month is served on it: today's
// month and day as the door writes them, every month's two digits and
// every length of month, and the day's long form in the list.
TEST(DoorRunTest, ServesOnTheLastDayOfEveryMonth) {
  // 2028 is a leap year, so February is tried with its 29th. Each row gives the clock, the
  // caller's birth date and the long form expected on the screen and in the list.
  const struct {
    const char* date;
    const char* birth;
    const char* today;
  } cases[] = {
      {"@2028-01-31 12:00:00", "01-31-70", "Monday January 31, 2028"},
      {"@2028-02-29 12:00:00", "02-29-70", "Tuesday February 29, 2028"},
      {"@2028-03-31 12:00:00", "03-31-70", "Friday March 31, 2028"},
      {"@2028-04-30 12:00:00", "04-30-70", "Sunday April 30, 2028"},
      {"@2028-05-31 12:00:00", "05-31-70", "Wednesday May 31, 2028"},
      {"@2028-06-30 12:00:00", "06-30-70", "Friday June 30, 2028"},
      {"@2028-07-31 12:00:00", "07-31-70", "Monday July 31, 2028"},
      {"@2028-08-31 12:00:00", "08-31-70", "Thursday August 31, 2028"},
      {"@2028-09-30 12:00:00", "09-30-70", "Saturday September 30, 2028"},
      {"@2028-10-31 12:00:00", "10-31-70", "Tuesday October 31, 2028"},
      {"@2028-11-30 12:00:00", "11-30-70", "Thursday November 30, 2028"},
      {"@2028-12-31 12:00:00", "12-31-70", "Sunday December 31, 2028"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    TempDir dir;
    LayOut(dir, {.birth = c.birth});
    const Outcome run = RunDoor(dir, c.date);
    EXPECT_EQ(run.status, 0);
    // ExpectedRows always starts with kToday, so the rows are spelled out here with the date of
    // the case.
    EXPECT_EQ(
        StatusRows(run.screen),
        (std::vector<std::string>{Marked(c.today), Marked("Reading DOOR.SYS"),
                                  Marked(kIsToday), ""}));
    EXPECT_THAT(run.changed, ElementsAreArray(kServedFiles));
    EXPECT_EQ(dir.Read(kList),
              ListFile(c.today, {"John Smith", "Not Used", "Not Used",
                                 "Not Used", "Not Used", "Not Used"}));
  }
}

// The caller's birthday is in January, which shows that a missing list is created whatever the
// birthday decision says.
TEST(DoorRunTest, NewListHoldsTheDayAndSixPlaceholders) {
  TempDir dir;
  LayOut(dir, {.birth = "01-02-70"});
  Outcome run = RunDoor(dir);
  EXPECT_EQ(StatusRows(run.screen), ExpectedRows(kNotToday));
  EXPECT_THAT(run.changed, ElementsAre(kList));
  EXPECT_EQ(dir.Read(kList),
            ListFile(kToday, {"Not Used", "Not Used", "Not Used", "Not Used",
                              "Not Used", "Not Used"}));
}

TEST(DoorRunTest, ListOfYesterdayChangesOnlyWhenSomeoneIsServed) {
  const std::string yesterday =
      ListFile(kYesterday, {"Ann", "Bob", "Cy", "Di", "Ed", "Flo"});
  TempDir dir;
  // With no birthday today, yesterday's list stays byte for byte, old date included. Its renewal
  // waits until there is a name to record.
  LayOut(dir, {.birth = "01-02-70", .list = yesterday});
  EXPECT_THAT(RunDoor(dir).changed, ElementsAre());
  EXPECT_EQ(dir.Read(kList), yesterday);

  // Ann, served yesterday, is served again today on a list of her own.
  LayOut(dir, {.name = "Ann", .list = yesterday});
  Outcome served = RunDoor(dir);
  EXPECT_EQ(StatusRows(served.screen), ExpectedRows(kIsToday));
  // A list renewed from yesterday's differs from a newly created one: after the caller come one
  // "Not Used" and four "0", where a new list would have "Not Used" in all five places. None of
  // yesterday's names remain.
  EXPECT_EQ(dir.Read(kList),
            ListFile(kToday, {"Ann", "Not Used", "0", "0", "0", "0"}));
}

TEST(DoorRunTest, SeventhRecipientOfADayPushesTheFirstOut) {
  TempDir dir;
  const std::vector<std::string> callers = {"C1", "C2", "C3", "C4",
                                            "C5", "C6", "C7"};
  // Each pass hands the list left by the caller before to LayOut, so the names build up over the
  // seven runs. On the first pass there is none yet.
  for (const std::string& name : callers) {
    ServedTree setup = {.name = name};
    if (dir.Has(kList)) setup.list = dir.Read(kList);
    LayOut(dir, setup);
    Outcome run = RunDoor(dir);
    EXPECT_EQ(run.screen.Row(13), Marked(kIsToday)) << name;
    EXPECT_EQ(run.screen.Row(14), "") << name;
  }
  // After six callers the list reads C6 to C1. C7 goes in front, the others move down one place,
  // and C1 drops off the end.
  EXPECT_EQ(dir.Read(kList),
            ListFile(kToday, {"C7", "C6", "C5", "C4", "C3", "C2"}));

  // C2 now stands in the last place and must still be found there.
  LayOut(dir, {.name = "C2", .list = dir.Read(kList)});
  EXPECT_EQ(RunDoor(dir).screen.Row(14), Marked(kServedBefore));
  // C1 has dropped off the list, so the door no longer knows about the earlier gift and serves the
  // same caller twice in one day. That in turn pushes C2 out.
  LayOut(dir, {.name = "C1", .list = dir.Read(kList)});
  Outcome again = RunDoor(dir);
  EXPECT_EQ(again.screen.Row(14), "");
  // The bulletins come out as the same bytes as the last caller's.
  EXPECT_THAT(again.changed, ElementsAre(kList, kSfDoors, kLog));
  EXPECT_EQ(dir.Read(kList),
            ListFile(kToday, {"C1", "C7", "C6", "C5", "C4", "C3"}));
}

// Which files a served run changes, by security level and logging.
TEST(DoorRunTest, SecurityAndLoggingDecideWhatIsWritten) {
  // A level counts when it is at least the minimum, and an empty minimum works as 0. "10 " reads
  // as 0 and so falls below 10, while leading blanks do no harm. The log needs three things at
  // once: an eligible caller, a flag of exactly one Y in either case, and a log file that already
  // exists.
  struct {
    const char* what;
    const char* security;
    const char* minimum;
    const char* flag;
    bool log_present;
    bool eligible;
    bool logged;
  } cases[] = {
      {"level equal to the minimum", "10", "10", "Y", true, true, true},
      {"level one below", "9", "10", "Y", true, false, false},
      {"no minimum, level 0", "0", "", "Y", true, true, true},
      {"no minimum, negative level", "-1", "", "Y", true, false, false},
      {"level with leading blanks", "  10", "10", "Y", true, true, true},
      {"level with a trailing blank is 0", "10 ", "10", "Y", true, false,
       false},
      {"lower-case flag", "20", "10", "y", true, true, true},
      {"flag N", "20", "10", "N", true, true, false},
      {"empty flag", "20", "10", "", true, true, false},
      {"flag Yes", "20", "10", "Yes", true, true, false},
      {"no log to append to", "20", "10", "Y", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ServedTree setup = {
        .security = c.security, .log_flag = c.flag, .min_security = c.minimum};
    if (!c.log_present) setup.log.reset();
    LayOut(dir, setup);
    Outcome run = RunDoor(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(StatusRows(run.screen), ExpectedRows(kIsToday));
    // The bulletins and the list are written at any level. The two pushes below keep the order of
    // the paths, display, door, node1, work, which the matcher compares.
    std::vector<std::string> expected = {kPlain, kColour, kList};
    if (c.eligible) expected.push_back(kSfDoors);
    if (c.logged) expected.push_back(kLog);
    EXPECT_THAT(run.changed, ElementsAreArray(expected));
    EXPECT_THAT(dir.Read(kPlain),
                testing::HasSubstr(c.eligible ? "enjoy an extra 30 minutes!"
                                              : "enjoy your special day!"));
    if (c.logged) {
      EXPECT_TRUE(dir.Read(kLog).ends_with(kEntry));
    }
    // A caller below the minimum is recorded as well, although no time was granted and only the
    // bulletin's wording differs.
    EXPECT_EQ(dir.Read(kList),
              ListFile(kToday, {"John Smith", "Not Used", "Not Used",
                                "Not Used", "Not Used", "Not Used"}));
  }
}

TEST(DoorRunTest, ExtraMinutesBecomeSecondsInLine16) {
  // The value is minutes times 60, held to the 16-bit range. 546 * 60 = 32760 still fits; 600 * 60
  // = 36000 does not and becomes 32767, and -36000 becomes -32768. Empty or non-numeric text
  // counts as 0, and a negative number is carried through.
  struct {
    const char* minutes;
    const char* seconds;
  } cases[] = {
      {"30", "1800"},
      {"546", "32760"},
      {"0", "0"},
      {"", "0"},
      {"-5", "-300"},
      {"abc", "0"},
      // Beyond 16 bits: the largest value, not a wrap.
      {"600", "32767"},
      {"-600", "-32768"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    TempDir dir;
    LayOut(dir, {.minutes = c.minutes});
    EXPECT_EQ(RunDoor(dir).status, 0);
    std::vector<std::string> expected = CallerSfDoors("John Smith");
    expected[15] = c.seconds;
    EXPECT_EQ(dir.Read(kSfDoors), CrLf(expected));
  }
}

TEST(DoorRunTest, LogEntryReplacesAnEndOfTextMark) {
  // The mark is byte 26. The log is cut at the first mark within its last 128 bytes and the entry
  // goes there, so "stale" and the second mark vanish. In the third case the file is 1 + 128 + 2 =
  // 131 bytes long, which puts the mark at its start out of reach, and it stays.
  struct {
    const char* what;
    std::string log;
    std::string kept;
  } cases[] = {
      {"mark at the end", "   earlier\r\n\x1A", "   earlier\r\n"},
      {"mark and more text", "   earlier\r\n\x1Astale\r\n\x1A",
       "   earlier\r\n"},
      {"mark further back than 128 bytes",
       "\x1A" + std::string(128, '-') + "\r\n",
       "\x1A" + std::string(128, '-') + "\r\n"},
      {"empty log", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, {.log = c.log});
    EXPECT_EQ(RunDoor(dir).status, 0);
    EXPECT_EQ(dir.Read(kLog), c.kept + kEntry);
  }
}

// DOOR.SYS and SFDOORS.DAT in the forms BBS software leaves them.
TEST(DoorRunTest, TakesDropFilesAsTheBbsWritesThem) {
  const std::vector<std::string> door =
      CallerDoorSys("John Smith", "20", "06-15-70");
  std::vector<std::string> long_door = door;
  long_door[10] = std::string(300, 'S');  // line 11, the city
  const std::vector<std::string> sf = CallerSfDoors("John Smith");
  std::vector<std::string> sf_1800 = sf;
  sf_1800[15] = "1800";
  // SFDOORS.DAT of 40 lines with one longer than 255 bytes, and a byte 26.
  std::vector<std::string> sf_long = sf;
  sf_long[19] = std::string(300, 'x');
  for (int i = 35; i <= 40; ++i)
    sf_long.push_back("extra " + std::to_string(i));
  std::vector<std::string> sf_long_1800 = sf_long;
  sf_long_1800[15] = "1800";
  const std::vector<std::string> sf_short(sf.begin(), sf.begin() + 20);
  std::vector<std::string> sf_short_1800 = sf_1800;
  for (int i = 20; i < 34; ++i) sf_short_1800[i] = "";

  auto first = [](const std::vector<std::string>& lines, int n) {
    return std::vector<std::string>(lines.begin(), lines.begin() + n);
  };
  std::string door_no_end = CrLf(first(door, 31)) + door[31];
  // sf_after is the whole file expected after the run; a byte 26 and anything behind it are gone
  // from it. In the 40-line case the literal is split after \x1A because the "a" of "after" would
  // otherwise be read as another hex digit.
  struct {
    const char* what;
    const char* door_name;
    std::string door_bytes;
    const char* sf_name;
    std::string sf_bytes;
    std::string sf_after;
    std::string arg = "node1";
  } cases[] = {
      {"lower-case names", "door.sys", CrLf(door), "sfdoors.dat", CrLf(sf),
       CrLf(sf_1800)},
      {"mixed-case names", "Door.Sys", CrLf(door), "SfDoors.Dat", CrLf(sf),
       CrLf(sf_1800)},
      {"a byte 26 at the end of both", "DOOR.SYS", CrLf(door) + "\x1A",
       "SFDOORS.DAT", CrLf(sf) + "\x1A", CrLf(sf_1800)},
      {"DOOR.SYS of 32 lines, the last one without an end", "DOOR.SYS",
       door_no_end, "SFDOORS.DAT", CrLf(sf), CrLf(sf_1800)},
      {"DOOR.SYS with a line of 300 bytes", "DOOR.SYS", CrLf(long_door),
       "SFDOORS.DAT", CrLf(sf), CrLf(sf_1800)},
      {"SFDOORS.DAT of 20 lines", "DOOR.SYS", CrLf(door), "SFDOORS.DAT",
       CrLf(sf_short), CrLf(sf_short_1800)},
      {"SFDOORS.DAT of 40 lines, a long one, a byte 26", "DOOR.SYS", CrLf(door),
       "SFDOORS.DAT",
       CrLf(sf_long) + "\x1A"
                       "after the end\r\n",
       CrLf(sf_long_1800)},
      {"the argument ends in a backslash", "DOOR.SYS", CrLf(door),
       "SFDOORS.DAT", CrLf(sf), CrLf(sf_1800), "node1\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    LayOut(dir, {});
    // The files under their usual names go first. Otherwise a case with "door.sys" would have two
    // drop files side by side and could pass on the wrong one.
    ASSERT_EQ(unlink(dir.Path("node1/DOOR.SYS").c_str()), 0);
    ASSERT_EQ(unlink(dir.Path(kSfDoors).c_str()), 0);
    const std::string sf_path = std::string("node1/") + c.sf_name;
    dir.Write(std::string("node1/") + c.door_name, c.door_bytes);
    dir.Write(sf_path, c.sf_bytes);
    Outcome run = RunDoor(dir, kJune15, false, {c.arg});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(StatusRows(run.screen), ExpectedRows(kIsToday))
        << run.screen.Dump();
    EXPECT_EQ(dir.Read(sf_path), c.sf_after);
    EXPECT_EQ(dir.Read(kLog), "   earlier caller\r\n" + kEntry);
  }
}

TEST(DoorRunTest, OnlyAnExactSlashCStartsTheEditor) {
  for (const char* arg : {"/c", "/C"}) {
    TempDir dir;
    LayOut(dir, {});
    Terminal term({.args = {arg, "node1"}, .cwd = dir.Path("door")});
    EXPECT_TRUE(term.WaitForText("Spitfire Work Path")) << arg;
    EXPECT_FALSE(term.Screen().Contains("v2.5sf")) << arg;  // no logo
    term.Type("\x1b");                                      // leave the editor
    EXPECT_EQ(term.WaitExit(), 0);
    // A door run creates a missing list whoever calls, so its absence shows that only the editor
    // ran.
    EXPECT_FALSE(dir.Has(kList)) << arg;  // no door run took place
  }
  TempDir dir;
  LayOut(dir, {});
  // "/CFG" is not the switch and is taken as the drop file directory, where no DOOR.SYS is found.
  // That ends with a message on row 11 and status 0, not with a runtime error.
  Terminal term({.args = {"/CFG"}, .cwd = dir.Path("door")});
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.Screen().Row(11), Marked("DOOR.SYS Was Not Found"));
}

// A file that fails after the checks ends the run with the report on the
// screen; the bulletins written before stay, a time grant and a log entry
// are taken back, and the caller is not recorded, so the next call serves
// again.
struct FailureCase {
  const char* what;
  // Does the damage after LayOut and before the first snapshot, so the damage itself never appears
  // in changed.
  void (*spoil)(const TempDir& dir);
  int status;
  const char* report;
  // 0 means that the run failed before any status row; the report then stands on row 10.
  int last_row;  // the last status row written before the failure
  std::vector<std::string> changed;
};

// The list is today's and names only Ann, so the default caller is due a gift and the run gets as
// far as the damaged file lets it.
void ExpectFailure(const FailureCase& c, bool as_user) {
  SCOPED_TRACE(c.what);
  const std::string list = ListFile(kToday, {"Ann", "0", "0", "0", "0", "0"});
  TempDir dir;
  LayOut(dir, {.list = list});
  // The hand-over comes before spoil, so the modes that spoil sets are the ones the run meets.
  if (as_user) GiveToRunUser(dir);
  c.spoil(dir);
  Outcome run = RunDoor(dir, kJune15, as_user);
  SCOPED_TRACE(run.screen.Dump());
  EXPECT_EQ(run.status, c.status);
  // The report follows the last row written, the banner's or a status row.
  const int report_row = c.last_row == 0 ? 10 : c.last_row + 1;
  EXPECT_EQ(run.screen.Row(report_row), c.report);
  const std::vector<std::string> rows = ExpectedRows(kIsToday);
  // With last_row 12, rows 11 and 12 hold their normal text, row 13 the report and row 14 nothing.
  // With last_row 0 all four are blank, since the report is above them.
  for (int row = 11; row <= 14; ++row) {
    EXPECT_EQ(run.screen.Row(row), row <= c.last_row   ? rows[row - 11]
                                   : row == report_row ? c.report
                                                       : "")
        << row;
  }
  EXPECT_THAT(run.changed, ElementsAreArray(c.changed));
  // One case removes the list and keeps it from being created, so there may be none to read. Where
  // it exists, it must still name Ann alone.
  if (dir.Has(kList)) {
    EXPECT_EQ(dir.Read(kList), list);
  }
}

// remove() also takes a directory, but only an empty one. A failed ASSERT returns from this helper
// only, so the calling test goes on with the failure recorded.
void Remove(const TempDir& dir, const char* relative) {
  ASSERT_EQ(remove(dir.Path(relative).c_str()), 0) << relative;
}

TEST(DoorRunTest, FailureAfterTheChecksEndsTheRunWithTheReport) {
  // The status equals the error number in the report. A failure on DOOR.SYS comes before the
  // verdict row and one on SFDOORS.DAT after it, and in all three cases no file has been written
  // yet.
  const FailureCase cases[] = {
      {"DOOR.SYS is a directory",
       [](const TempDir& dir) {
         Remove(dir, "node1/DOOR.SYS");
         dir.MakeDir("node1/DOOR.SYS");
       },
       5,
       "Runtime error 005 at 0120:0001.",
       12,
       {}},
      {"SFDOORS.DAT is a directory",
       [](const TempDir& dir) {
         Remove(dir, kSfDoors);
         dir.MakeDir(kSfDoors);
       },
       5,
       "Runtime error 005 at 0140:0001.",
       13,
       {}},
      // Found missing before the time is granted: nothing has changed.
      {"the display directory is missing",
       [](const TempDir& dir) { Remove(dir, "display"); },
       3,
       "Runtime error 003 at 0220:0001.",
       13,
       {}},
  };
  for (const FailureCase& c : cases) ExpectFailure(c, false);
}

// Files the door may not read or write, as a user to whom modes apply.
TEST(DoorRunTest, FileTheDoorMayNotUseEndsTheRunWithTheReport) {
  // The superuser is not held back by file modes, so these cases would fail to fail without a
  // separate user to run as.
  SKIP_UNLESS_USER_RUN();
  // The settings and the list are opened before any status row, hence last_row 0. When the log or
  // the list fails later, the new bulletins remain, but SFDOORS.DAT is missing from changed
  // because the grant has been undone.
  const FailureCase cases[] = {
      {"natalbox.cfg cannot be read",
       [](const TempDir& dir) { dir.SetMode("door/natalbox.cfg", 0); },
       5,
       "Runtime error 005 at 0310:0001.",
       0,
       {}},
      {"natalbox.dat cannot be read",
       [](const TempDir& dir) { dir.SetMode(kList, 0); },
       5,
       "Runtime error 005 at 0130:0001.",
       0,
       {}},
      {"natalbox.dat cannot be created",
       [](const TempDir& dir) {
         // The door creates a list only where none exists, so the old one has to go first. Mode
         // 0555 then forbids new files in the directory while natalbox.cfg can still be read
         // there.
         Remove(dir, kList);
         dir.SetMode("door", 0555);
       },
       5,
       "Runtime error 005 at 0131:0001.",
       0,
       {}},
      {"DOOR.SYS cannot be read",
       [](const TempDir& dir) { dir.SetMode("node1/DOOR.SYS", 0); },
       5,
       "Runtime error 005 at 0120:0001.",
       12,
       {}},
      {"SFDOORS.DAT is read-only",
       [](const TempDir& dir) { dir.SetMode(kSfDoors, 0444); },
       5,
       "Runtime error 005 at 0141:0001.",
       13,
       {}},
      {"CALLERS.LOG is read-only",
       [](const TempDir& dir) { dir.SetMode(kLog, 0444); },
       5,
       "Runtime error 005 at 0150:0001.",
       13,
       {kPlain, kColour}},
      {"natalbox.dat is read-only",
       [](const TempDir& dir) { dir.SetMode(kList, 0444); },
       5,
       "Runtime error 005 at 0132:0001.",
       13,
       {kPlain, kColour}},
  };
  for (const FailureCase& c : cases) ExpectFailure(c, true);
}

}  // namespace
}  // namespace e2e
