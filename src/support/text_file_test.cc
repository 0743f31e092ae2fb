/*
 * Checks how text files are read, replaced, appended to and locked, down to the exact bytes left
 * on disk. Most of the work goes through one shared host_fs, renewed before a test starts, on
 * files in a temporary directory that is also the current one, so plain names reach them. Where
 * only the bytes matter, a file system in memory takes its place. Failures are thrown as a
 * ProgramEnd; RunToEnd catches it and gives the status and report to compare.
 */
#include "support/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bulletin/bulletin_sites.h"
#include "config/config_sites.h"
#include "door/door_sites.h"
#include "host/host_file_system.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/ordinary_user.h"
#include "testing/program_end.h"
#include "testing/temp_dir.h"

namespace {

// A test at a time; its directories are the tests' own, made afresh.
HostFileSystem host_fs;

// The file system of a run of its own, as each run of the program has: a
// directory listed before, in the last one, is listed again.
void NewRun() {
  // Rebuilt in place, the object keeps its address. No FileHandle may live across this call: it
  // holds that address and an id, and its end would discard whatever handle the new object has
  // given that id.
  host_fs.~HostFileSystem();
  new (&host_fs) HostFileSystem;
}

// Each test is such a run, in the directory it makes.
class NewRunEachTest : public testing::EmptyTestEventListener {
  // Runs before the test's body, so the first handle a test opens on host_fs has the id 0, which
  // the lock test relies on.
  void OnTestStart(const testing::TestInfo&) override { NewRun(); }
};
// The value is unused; its initialiser adds the listener before main runs. host_fs stands above it
// in the same file and so is constructed first. The listener belongs to googletest once appended,
// which deletes it.
const bool new_run_each_test = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new NewRunEachTest);
  return true;
}();

// `count` may be at most 64, the size of the array. The lines are copied into strings, as the
// views point into an array that ends with the call.
std::vector<std::string> ReadAll(const char* name, int count) {
  Str255 lines[64];
  ReadLines(host_fs, name, lines, count, site::kDoorSysRead);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(lines[i].view());
  return out;
}

TEST(ReadLinesTest, BytesToLines) {
  const std::string long_line(300, 'x');
  // Only a CR ends a line, and an LF right after it goes with it: "a", CR, CR, LF, "b" is "a", an
  // empty line and "b", while a lone LF stays in the line as a byte. Of the 300 x the first 255
  // are kept and the other 45 skipped, so the next line is not shifted. Texts with a byte 0 are
  // given a length, since a plain literal would end there.
  struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {"", "", "", "", ""}},
      {"short file", "a\r\nb\r\nc\r\n", {"a", "b", "c", "", ""}},
      {"last line without end", "a\r\nlast", {"a", "last", "", "", ""}},
      {"long line cut, next intact",
       long_line + "\r\nnext\r\n",
       {std::string(255, 'x'), "next", "", "", ""}},
      {"byte 26 begins line 3",
       "a\r\nb\r\n\x1AZZ\r\nmore\r\n",
       {"a", "b", "", "", ""}},
      {"byte 26 inside a line",
       "AB\x1A"
       "CD\r\nE\r\n",
       {"AB", "", "", "", ""}},
      {"lone CR", "a\rb\rc", {"a", "b", "c", "", ""}},
      {"lone LF", "a\nb\nc\r\nd", {"a\nb\nc", "d", "", "", ""}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b", "", ""}},
      {"byte 0 an ordinary byte",
       std::string("a\0b\r\n\0\r\nc", 9),
       {std::string("a\0b", 3), std::string(1, '\0'), "c", "", ""}},
      {"more lines than asked",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
       {"1", "2", "3", "4", "5"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("f.txt", c.bytes);
    EXPECT_EQ(ReadAll("f.txt", 5), c.lines) << c.what;
  }
}

// Both parts of the path differ in case from what is on disk, and the backslash must count as a
// directory separator.
TEST(ReadLinesTest, FindsNameInAnotherCase) {
  TempDir dir;
  dir.Write("DROP/DOOR.SYS", "caller\r\n");
  EXPECT_EQ(ReadAll("drop\\door.sys", 1), std::vector<std::string>{"caller"});
}

TEST(WriteLinesTest, EveryLineEndsInCrLf) {
  TempDir dir;
  Str255 lines[3] = {"one", "", "three"};
  WriteLines(host_fs, "out.txt", lines, 3, site::kConfigSave);
  EXPECT_EQ(dir.Read("out.txt"), "one\r\n\r\nthree\r\n");
  Str255 empty[4];
  // Four empty lines still write four line ends, and nothing of the longer old text may remain
  // after them.
  WriteLines(host_fs, "OUT.TXT", empty, 4, site::kConfigSave);
  // The existing file, in whatever case, is the one replaced.
  EXPECT_EQ(dir.List(), "out.txt ");
  EXPECT_EQ(dir.Read("out.txt"), "\r\n\r\n\r\n\r\n");
}

TEST(WriteLinesTest, ReplaceKeepsPermissionBits) {
  TempDir dir;
  dir.Write("keep.txt", "old\r\n");
  // The new text is put in the old file's place as a whole, so the mode has to be carried over to
  // it. The mask below drops the file type, which st_mode holds as well.
  chmod("keep.txt", 0640);
  Str255 lines[1] = {"new"};
  WriteLines(host_fs, "keep.txt", lines, 1, site::kConfigSave);
  struct stat st;
  ASSERT_EQ(stat("keep.txt", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(dir.Read("keep.txt"), "new\r\n");
}

TEST(AppendTextTest, CutsAtByte26NearTheEnd) {
  const std::string head(200, 'h');
  // The first byte 26 within the last 128 bytes is the cut, so "log", 26, "tail", 26, "more" keeps
  // only "log". At the edge: 200 bytes, the mark and 127 more make 328, the last 128 start at
  // offset 200, and the mark there is found. With 128 more the length is 329, they start at 201,
  // and the mark stays as ordinary text.
  struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"plain end", "log\r\n", "log\r\nNEW\r\n"},
      {"26 last", "log\r\n\x1A", "log\r\nNEW\r\n"},
      {"26 then text", "log\x1Atail\x1Amore", "logNEW\r\n"},
      {"26 outside the last 128", "\x1A" + head, "\x1A" + head + "NEW\r\n"},
      {"26 inside the last 128 of a long file", head + "\x1A" + "x",
       head + "NEW\r\n"},
      {"26 the 128th byte from the end", head + "\x1A" + std::string(127, 't'),
       head + "NEW\r\n"},
      {"26 the 129th byte from the end", head + "\x1A" + std::string(128, 't'),
       head + "\x1A" + std::string(128, 't') + "NEW\r\n"},
      {"empty", "", "NEW\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("CALLERS.LOG", c.before);
    TextWriter log = AppendText(host_fs, "callers.log", site::kCallersLog);
    WriteText(log, "NEW");
    EndLine(log);
    CloseText(log);
    EXPECT_EQ(dir.Read("CALLERS.LOG"), c.after) << c.what;
  }
}

// What was taken before the close is the whole append, its buffered bytes
// and those already written past the buffer alike.
TEST(AppendTextTest, TakingBackLeavesTheOldBytes) {
  // 10000 bytes pass the writer's 8192-byte buffer, so part of them is already in the file when
  // AppendSoFar is called; the short "NEW" is still all in the buffer.
  const std::string big(10000, 'n');
  struct {
    const char* what;
    std::string before;
    std::string appended;
  } cases[] = {
      {"short, plain end", "log\r\n", "NEW"},
      {"short, end mark", "log\r\n\x1Atail", "NEW"},
      {"past the buffer, plain end", "log\r\n", big},
      {"past the buffer, end mark", "log\r\n\x1Atail", big},
      {"into an empty file", "", big},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("CALLERS.LOG", c.before);
    TextWriter log = AppendText(host_fs, "callers.log", site::kCallersLog);
    WriteText(log, c.appended);
    // The order matters: the record is taken while the writer is open, and taking back opens the
    // file again by its path. For "log", CR, LF, 26, "tail" the entry starts at offset 5, and the
    // five old bytes from there must return.
    const PendingAppend append = AppendSoFar(log);
    CloseText(log);
    TakeBackAppend(host_fs, "callers.log", append, site::kCallersLog);
    EXPECT_EQ(dir.Read("CALLERS.LOG"), c.before) << c.what;
  }
}

TEST(LineReaderTest, OverflowKeepsTheWholeLine) {
  TempDir dir;
  const std::string long_line = std::string(255, 'a') + "TAIL";
  dir.Write("in.txt", long_line + "\r\nrest one\r\nrest two\x1Agone");
  LineReader reader = OpenLineReader(host_fs, "in.txt", site::kSfDoorsRead);
  TextWriter out = CreateText(host_fs, "out.txt", site::kSfDoorsWrite);
  Str255 line;
  // Takes the 255 a's and stops inside the line, with "TAIL" still unread.
  ReadLine(reader, line);
  EXPECT_EQ(line.size(), 255);
  // Sends "TAIL" to `out` and takes the CR LF without copying it, which the "|" written next makes
  // visible. A caller that wants the line end in the copy has to write it.
  FinishLine(reader, &out);
  WriteText(out, "|");
  // Line ends inside the rest are copied as they are; the byte 26 and "gone" after it are not.
  CopyRest(reader, out);
  CloseLineReader(reader);
  CloseText(out);
  EXPECT_EQ(dir.Read("out.txt"), "TAIL|rest one\r\nrest two");
}

// Each line's end as the reader meets it: a CR, or the end of the text;
// the lines counted up to the end, a last line without CR LF included.
TEST(LineReaderTest, TellsWhatEndedEachLineAndWhereTheTextEnds) {
  // An LF alone ends no line, so "a", LF, "b", LF is one line ended by the text: a single false.
  // After a closing CR LF the text has ended, so "a", CR, LF gives one line and not an empty
  // second one.
  const struct {
    const char* bytes;
    std::vector<bool> ended_by_cr;
  } cases[] = {
      {"", {}},
      {"a\r\n", {true}},
      {"a\r\nb", {true, false}},
      {"a\nb\n", {false}},
      {"a\n\rb\n\r", {true, true}},
      {"a\rb\r\n\x1a\r\n", {true, true}},
      {"\r\n\r\n", {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    MemoryFileSystem files;
    files.Put("in.txt", c.bytes);
    LineReader reader = OpenLineReader(files, "in.txt", site::kSfDoorsRead);
    std::vector<bool> ends;
    Str255 line;
    // The calls go in this order for a line: TextEnded before it, ReadLine for its start,
    // FinishLine to move past its end. Without FinishLine the next ReadLine would go on inside the
    // same line.
    while (!TextEnded(reader)) {
      ReadLine(reader, line);
      ends.push_back(FinishLine(reader, nullptr));
    }
    CloseLineReader(reader);
    EXPECT_EQ(ends, c.ended_by_cr);
  }
}

// Around the size of the writer's buffer, in one piece and byte by byte.
TEST(TextWriterTest, ATextLongerThanTheBufferIsWrittenWhole) {
  // Taken from the member itself, so the sizes tried follow the buffer when it changes. With 8192
  // they are 8191, 8192, 8193, 16384, 16385 and 24583.
  const int buffer = static_cast<int>(sizeof TextWriter::buffer);
  for (int size : {buffer - 1, buffer, buffer + 1, 2 * buffer, 2 * buffer + 1,
                   3 * buffer + 7}) {
    SCOPED_TRACE(size);
    std::string text;
    // 26 does not divide 8192, so the second buffer's worth starts with 'c' and not 'a': a block
    // lost, doubled or swapped changes the text.
    for (int i = 0; i < size; ++i) text += static_cast<char>('a' + i % 26);
    MemoryFileSystem files;
    TextWriter whole = CreateText(files, "whole.txt", site::kBulletinPlain);
    WriteText(whole, text);
    CloseText(whole);
    TextWriter bytes = CreateText(files, "bytes.txt", site::kBulletinPlain);
    for (char c : text) WriteText(bytes, c);
    CloseText(bytes);
    EXPECT_EQ(files.Get("whole.txt"), text);
    EXPECT_EQ(files.Get("bytes.txt"), text);
  }
}

TEST(TextWriterTest, EachWriterKeepsItsOwnBuffer) {
  TempDir dir;
  TextWriter first = CreateText(host_fs, "first.txt", site::kBulletinPlain);
  // "one" waits in the first writer's buffer while the second is opened, filled and closed; with a
  // buffer in common it would end up in the wrong file or be lost.
  WriteText(first, "one");
  TextWriter second = CreateText(host_fs, "second.txt", site::kBulletinColour);
  WriteText(second, "two");
  CloseText(second);
  EndLine(first);
  CloseText(first);
  EXPECT_EQ(dir.Read("first.txt"), "one\r\n");
  EXPECT_EQ(dir.Read("second.txt"), "two");
}

TEST(TextWriterTest, AnEndBeforeTheCloseLeavesNoTrace) {
  TempDir dir;
  dir.Write("keep.txt", "old\r\n");
  // The throw unwinds the writer without CloseText, so its FileHandle discards the replacement.
  // The directory listing shows that no half-written file stays beside the old one.
  const Ending ending = RunToEnd([] {
    TextWriter file = CreateText(host_fs, "keep.txt", site::kConfigSave);
    WriteText(file, std::string(10000, 'x'));  // past the buffer: written
    throw ProgramEnd::BreakKey();
  });
  EXPECT_EQ(ending.status, 255);
  EXPECT_EQ(dir.Read("keep.txt"), "old\r\n");
  EXPECT_EQ(dir.List(), "keep.txt ");
}

// `code` is the expected exit status, which the report repeats in three decimal digits. `report`
// is the whole text with its CR LF; after the colon stands the failed operation, 0001 for an open
// and 0003 for a write.
struct FailureCase {
  const char* what;
  int code;
  const char* report;
};

// Files of this process grow no further than `bytes` while it lives; a
// write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered. An ordinary process may raise it again as far as the hard
    // one, so the destructor can put it back.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default this signal ends the process, and the test with it; ignored, it lets the write
    // return its error.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_;
  sighandler_t old_handler_;
};

// `run` has to end in a thrown ProgramEnd; `what` names the case in a failed comparison.
void ExpectEnd(const FailureCase& c, const std::function<void()>& run) {
  const Ending ending = RunToEnd(run);
  EXPECT_EQ(ending.status, c.code) << c.what;
  EXPECT_EQ(ending.report, c.report) << c.what;
}

// Each block has a directory of its own, while the listener gives the test one new run only.
// NewRun is therefore called again after each TempDir, so that no listing from the block before is
// used.
TEST(FailureTest, CodesReportsAndNothingLeftBehind) {
  {
    TempDir dir;
    NewRun();
    ExpectEnd({"missing file", 2, "Runtime error 002 at 0120:0001.\r\n"},
              [] { ReadAll("door.sys", 3); });
  }
  {
    TempDir dir;
    NewRun();
    ExpectEnd(
        {"missing directory", 3, "Runtime error 003 at 0210:0001.\r\n"},
        [] { CreateText(host_fs, "nodir\\sfbday.BBS", site::kBulletinPlain); });
  }
  {
    TempDir dir;
    NewRun();
    // The directory's name matches in another case, so the open must meet it and give 5 rather
    // than create a second entry beside it.
    mkdir("sfbday.clr", 0755);
    ExpectEnd({"directory in the file's place", 5,
               "Runtime error 005 at 0220:0001.\r\n"},
              [] { CreateText(host_fs, "SFBDAY.CLR", site::kBulletinColour); });
    EXPECT_EQ(dir.List(), "sfbday.clr ");
  }
  {
    TempDir dir;
    NewRun();
    const std::string old_log(200, 'x');
    // Written before the limit is set. The log is then exactly as long as the limit, 200 bytes, so
    // not one byte of the entry can be added.
    dir.Write("work/CALLERS.LOG", old_log);
    {
      // The file may grow no further, as on a full disk.
      FileSizeLimit full(old_log.size());
      ExpectEnd({"full disk", 101, "Runtime error 101 at 0150:0003.\r\n"}, [] {
        TextWriter log =
            AppendText(host_fs, "work\\callers.log", site::kCallersLog);
        WriteText(log, "entry");
        EndLine(log);
        CloseText(log);
      });
    }
    EXPECT_EQ(dir.Read("work/CALLERS.LOG"), old_log);
  }
  {
    TempDir dir;
    NewRun();
    // AppendText creates nothing: a log that is not there is an error at the open, told as 2.
    ExpectEnd(
        {"append to a missing file", 2, "Runtime error 002 at 0150:0001.\r\n"},
        [] { AppendText(host_fs, "callers.log", site::kCallersLog); });
  }
}

// Another node holds CALLERS.LOG past the wait: the run goes on with no
// handle for that lock, and giving it up leaves the daily list's lock,
// the run's first handle, held.
TEST(LockFileTest, ALockHeldElsewherePastTheWaitTakesNoOtherHandle) {
  TempDir dir;
  dir.Write("CALLERS.LOG", "log");
  const FileHandle list_lock = LockFile(host_fs, ".", site::kGiftListLock);
  // 0 is the id a failed lock would most easily name by mistake; a FileHandle with it would give
  // up this lock at its end.
  ASSERT_EQ(list_lock.id, 0);
  {
    FaultyFileSystem held(host_fs, 1, dos::kLockViolation);
    const FileHandle log_lock =
        LockFile(held, "CALLERS.LOG", site::kCallersLogLock);
    // With -1 the handle's destructor does nothing. The block ends here so that it has run before
    // the lock on "." is tried again.
    EXPECT_EQ(log_lock.id, -1);
  }
  // A second file system object plays the other run: it is refused only while list_lock still
  // holds the directory.
  HostFileSystem other_node;
  int h = -1;
  EXPECT_EQ(other_node.OpenLock(".", 0, &h), dos::kLockViolation);
}

TEST(FailureTest, ReadOnlyFileIsAccessDenied) {
  TempDir dir;
  dir.Write("natalbox.dat", "old\r\n");
  chmod("natalbox.dat", 0444);
  // File modes stop no write for root: the write is tried as an ordinary
  // user, in a child, on files given to that user.
  ASSERT_TRUE(GiveToOrdinaryUser(dir.path()));
  // The child's own expectations would not reach this process, so the outcome comes back as its
  // exit status and the report through a file.
  const int status = AsOrdinaryUser([] {
    int out = open("report.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Str255 lines[1] = {"new"};
    const Ending ending = RunToEnd([&] {
      WriteLines(host_fs, "natalbox.dat", lines, 1, site::kGiftListWrite);
    });
    if (write(out, ending.report.data(), ending.report.size()) < 0) return 98;
    // An exit status cannot carry a negative number: -1 would arrive as 255, the break key's
    // status. It is given as 0, which fails the comparison with 5 just as well.
    return ending.status < 0 ? 0 : ending.status;
  });
  ASSERT_NE(status, kNoOrdinaryUser) << "could not become an ordinary user";
  EXPECT_EQ(status, 5);
  // The refusal comes at the open, operation 0001, before any new text is written, so the old list
  // stays whole and nothing but the report is added to the directory.
  EXPECT_EQ(dir.Read("report.txt"), "Runtime error 005 at 0132:0001.\r\n");
  EXPECT_EQ(dir.Read("natalbox.dat"), "old\r\n");
  EXPECT_EQ(dir.List(), "natalbox.dat report.txt ");
}

}  // namespace
