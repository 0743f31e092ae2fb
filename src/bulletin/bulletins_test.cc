/*
 * Checks that both bulletin files come out byte for byte as expected, in the variant's order, and
 * that a failing run ends with the right status and report. Expected lines come from shared
 * tables, and the helpers turn them into file bytes or line lengths to set beside what
 * WriteBulletins left on disk. A recording file system shows the order of creates and closes. Runs
 * meant to fail go through RunToEnd, some of them in a forked child, so that the ending can be
 * inspected and a change of user stays out of the test process.
 */
#include "bulletin/bulletins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "host/host_file_system.h"
#include "testing/bulletin_bytes.h"
#include "testing/crlf.h"
#include "testing/forwarding_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/ordinary_user.h"
#include "testing/program_end.h"
#include "testing/temp_dir.h"

namespace {

using bulletin_bytes::ColourLines;
using bulletin_bytes::Line;
using bulletin_bytes::PlainLines;
using bulletin_bytes::Spaces;
using Variant = BulletinVariant;

// 68 bytes in all: 4 spaces, 63 double-line characters (CP437 0xCD) and 1 space.
std::string Separator() {
  std::string line = Spaces(4);
  for (int i = 0; i < 63; ++i) line += '\xCD';
  return line + Spaces(1);
}

// A bulletin's bytes for its expected lines.
std::string FileOf(const std::vector<Line>& lines) {
  std::vector<std::string> texts;
  for (const Line& line : lines) texts.push_back(line.bytes);
  return CrLf(texts);
}

// Byte counts of the colour bulletin's physical lines, line 1 first.
std::vector<int> ExpectedColourLengths(Variant variant,
                                       const std::string& minutes) {
  std::vector<int> lengths;
  // Takes the length stated in the table, not the size of its bytes, so the lengths are a second,
  // independent statement of what the file must hold.
  for (const Line& line : ColourLines(variant, minutes))
    lengths.push_back(line.length);
  return lengths;
}

// A file's lines; every one, the last included, must end in CR LF.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    // Two CR LF in a row give an empty line: "a\r\n\r\n" splits into "a" and "". Empty input gives
    // no lines. Bytes after the last CR LF fail the test and are left out of the result.
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "bytes after the last CR LF: " << bytes.substr(start);
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The host path as the program writes paths, with backslashes.
std::string DosPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

BulletinSettings MakeSettings(const std::string& display_path,
                              const std::string& minutes) {
  return {Str255(display_path), Str255(minutes)};
}

const char* Name(Variant variant) {
  return variant == Variant::GreetingOnly ? "GreetingOnly" : "WithGift";
}

// The setting is copied as stored and never read as a number, so an empty text, nine digits and
// plain letters must all pass through unchanged.
const std::vector<std::string> kMinutesTexts = {"30", "", "12345", "123456789",
                                                "abc"};

TEST(WriteBulletinsTest, WritesBothFilesOfEachVariant) {
  for (Variant variant : {Variant::GreetingOnly, Variant::WithGift}) {
    std::string first_plain;
    std::string first_colour;
    for (const std::string& minutes : kMinutesTexts) {
      SCOPED_TRACE(std::string(Name(variant)) + ", ExtraMinutes \"" + minutes +
                   "\"");
      TempDir dir;
      HostFileSystem disk;
      // Gives the run a display directory that already holds a file; the listing below shows that
      // this file stays and that nothing but the two bulletins is added.
      dir.Write("display/keep", "");
      WriteBulletins(disk, variant,
                     MakeSettings(DosPath(dir.path()) + "\\display", minutes));
      EXPECT_EQ(dir.List("display"), "keep sfbday.BBS sfbday.clr ");
      const std::string plain = dir.Read("display/sfbday.BBS");
      const std::string colour = dir.Read("display/sfbday.clr");
      EXPECT_EQ(plain.substr(0, 6), "\x05\x0C\x02\x03\r\n");
      EXPECT_EQ(colour.substr(0, 6), "\x05\x0C\x02\x03\r\n");

      const std::vector<Line> expected = PlainLines(variant, minutes);
      // Tests the table before relying on it: a mistyped expected line shows up here, with its
      // number counted from 1, and not as a puzzling mismatch of the whole file.
      for (const Line& line : expected) {
        EXPECT_EQ(static_cast<int>(line.bytes.size()), line.length)
            << "expected line " << &line - expected.data() + 1;
      }
      EXPECT_EQ(plain, FileOf(expected));
      const std::vector<std::string> plain_lines = SplitLines(plain);
      // An assertion that stops the test, because end() - 4 below would be out of range for a
      // shorter file.
      ASSERT_GE(plain_lines.size(), 4u);
      EXPECT_EQ(
          std::vector<std::string>(plain_lines.end() - 4, plain_lines.end()),
          (std::vector<std::string>{Separator(), "", "\x10", ""}));

      const std::vector<std::string> colour_lines = SplitLines(colour);
      std::vector<int> lengths;
      for (const std::string& line : colour_lines)
        lengths.push_back(static_cast<int>(line.size()));
      EXPECT_EQ(lengths, ExpectedColourLengths(variant, minutes));
      // Widest line allowed in each variant's colour file, escape sequences counted. The line
      // quoting the minutes is exempt, since it grows with the setting.
      const size_t longest = variant == Variant::GreetingOnly ? 79 : 60;
      for (size_t i = 1; i < colour_lines.size(); ++i) {
        const std::string& line = colour_lines[i];
        const bool last = i + 1 == colour_lines.size();
        const bool byte16 = line == "\x10";
        const bool minutes_line = line.starts_with("\x1B[uoy an extra ");
        if (!minutes_line) {
          EXPECT_LE(line.size(), longest) << "line " << i + 1;
        }
        EXPECT_EQ(line.starts_with("\x1B[u"), i > 1 && !byte16)
            << "line " << i + 1;
        EXPECT_EQ(line.ends_with("\x1B[s"), !last && !byte16)
            << "line " << i + 1;
      }
      if (variant == Variant::WithGift) {
        ASSERT_EQ(colour_lines.size(), 26u);
        EXPECT_TRUE(colour_lines[19].starts_with("\x1B[uoy an extra \x1B[35m" +
                                                 minutes + " \x1B[37mminutes!"))
            << colour_lines[19];
      } else if (first_plain.empty()) {
        // The first pass, with "30", sets the reference; the passes with the other minutes texts
        // are compared with it.
        first_plain = plain;
        first_colour = colour;
      } else {
        // The greeting never quotes the minutes.
        EXPECT_EQ(plain, first_plain);
        EXPECT_EQ(colour, first_colour);
      }
    }
  }
}

TEST(WriteBulletinsTest, ReplacesOldBulletinsWholeWhateverTheirCase) {
  for (Variant variant : {Variant::GreetingOnly, Variant::WithGift}) {
    SCOPED_TRACE(Name(variant));
    TempDir dir;
    HostFileSystem disk;
    dir.Write("fresh/x", "");
    // Bulletins written where none stood before serve as the reference for the replaced ones.
    WriteBulletins(disk, variant, MakeSettings("fresh", "30"));
    // Filler that cannot be mistaken for bulletin text: if any of it outlived the replacement, the
    // comparison with the fresh copy would fail. One old file differs from the program's name in
    // case, the other matches it exactly.
    const std::string old(5000, 'X');
    dir.Write("display/SFBDAY.BBS", old + "\r\n");
    dir.Write("display/sfbday.clr", old + "\r\n");
    HostFileSystem later_run;  // one that lists the directory as it is now
    WriteBulletins(later_run, variant, MakeSettings("display", "30"));
    // The existing file, in whatever case, is the one replaced.
    EXPECT_EQ(dir.List("display"), "SFBDAY.BBS sfbday.clr ");
    EXPECT_EQ(dir.Read("display/SFBDAY.BBS"), dir.Read("fresh/sfbday.BBS"));
    EXPECT_EQ(dir.Read("display/sfbday.clr"), dir.Read("fresh/sfbday.clr"));
  }
}

// Notes the opening and closing of files for writing, and any other
// operation but the reads and writes of an open file.
class RecordingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // Paths are noted as the program passed them, backslashes included, before the wrapped file
  // system resolves them.
  std::vector<std::string> events;

  int Exists(std::string_view path) override {
    events.push_back("exists " + std::string(path));
    return ForwardingFileSystem::Exists(path);
  }
  int OpenRead(std::string_view path, int* handle) override {
    events.push_back("read " + std::string(path));
    return ForwardingFileSystem::OpenRead(path, handle);
  }
  int OpenReplace(std::string_view path, int* handle) override {
    events.push_back("create " + std::string(path));
    int err = ForwardingFileSystem::OpenReplace(path, handle);
    open_ = *handle;
    return err;
  }
  int OpenAppend(std::string_view path, int* handle) override {
    events.push_back("append " + std::string(path));
    return ForwardingFileSystem::OpenAppend(path, handle);
  }
  int Write(int handle, const char* buf, int n) override {
    // Writes to the open file leave no event, so the expected lists do not depend on how the text
    // is split into writes.
    if (handle != open_) events.push_back("write to another handle");
    return ForwardingFileSystem::Write(handle, buf, n);
  }
  int Close(int handle) override {
    // The event is chosen before open_ is reset; after the reset, a late write to the closed
    // handle is noted as one to another handle.
    events.push_back(handle == open_ ? "close" : "close another handle");
    open_ = -1;
    return ForwardingFileSystem::Close(handle);
  }
  void Discard(int handle) override {
    events.push_back("discard");
    ForwardingFileSystem::Discard(handle);
  }
  int Inspect(std::string_view path, EntryInfo* info) override {
    events.push_back("inspect " + std::string(path));
    return ForwardingFileSystem::Inspect(path, info);
  }
  int OpenLock(std::string_view path, int timeout_ms, int* handle) override {
    events.push_back("lock " + std::string(path));
    return ForwardingFileSystem::OpenLock(path, timeout_ms, handle);
  }

 private:
  // Handle of the last file opened through OpenReplace, or -1 before the first one and after a
  // close. OpenRead and OpenAppend leave it alone.
  int open_ = -1;
};

TEST(WriteBulletinsTest, WritesOneFileAfterTheOtherInTheVariantsOrder) {
  // A trailing backslash is kept: the names get two in a row.
  const std::string bbs = "display\\\\sfbday.BBS";
  const std::string clr = "display\\\\sfbday.clr";
  const struct {
    Variant variant;
    std::vector<std::string> events;
  } cases[] = {
      {Variant::GreetingOnly,
       {"create " + bbs, "close", "create " + clr, "close"}},
      {Variant::WithGift, {"create " + clr, "close", "create " + bbs, "close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.variant));
    MemoryFileSystem files;
    files.Put("display/keep", "");
    RecordingFileSystem recorder(files);
    WriteBulletins(recorder, c.variant, MakeSettings("display\\", "30"));
    // Exact equality also shows that WriteBulletins makes no existence check, inspection or lock
    // of its own, and that the first file is closed before the second is created.
    EXPECT_EQ(recorder.events, c.events);
    EXPECT_EQ(files.Get("display/sfbday.BBS"),
              FileOf(PlainLines(c.variant, "30")));
  }
}

// How a run that failed ended: its status and its report.
struct ChildEnding {
  // Stays -1 when no pipe could be made, and is set to -1 when the child did not exit normally,
  // for example on a signal.
  int status = -1;
  std::string out;
};

constexpr int kReturned = 200;  // WriteBulletins came back

// Runs WriteBulletins in a child process, as an ordinary user when the tests
// run as root and `as_user` is set.
ChildEnding RunInChild(Variant variant, const BulletinSettings& config,
                       bool as_user) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  // Output still buffered at the fork would be copied into the child, where a later flush would
  // send it down the pipe as part of the report.
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    HostFileSystem disk;
    close(pipe_fds[0]);
    // From here on the child's standard output is the pipe, so whatever it prints reaches the
    // parent.
    dup2(pipe_fds[1], 1);
    close(pipe_fds[1]);
    // Done in the child alone, so the parent keeps its own rights. The special status lets the
    // caller skip the test instead of failing it.
    if (as_user && !BecomeOrdinaryUser()) _exit(kNoOrdinaryUser);
    const Ending ending =
        RunToEnd([&] { WriteBulletins(disk, variant, config); });
    if (write(1, ending.report.data(), ending.report.size()) < 0) _exit(1);
    // RunToEnd gives a negative status when the function simply returned, which an exit status
    // cannot carry, so kReturned stands for it. _exit runs no destructors, so the child's copies
    // of the parent's objects, such as its TempDir, are not torn down.
    _exit(ending.status < 0 ? kReturned : ending.status);
  }
  // While the parent held this end open, the read loop below would never see the end of the data.
  close(pipe_fds[1]);
  ChildEnding ending;
  char buf[256];
  ssize_t n;
  // Reads to the end before waiting: a child blocked on a full pipe would never exit, and waitpid
  // would never return.
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
    ending.out.append(buf, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ending;
}

// The status is the DOS error code, 3 for path not found, and the address tells which file failed:
// 0210 for the plain one, 0220 for the colour one. The empty listing shows that the missing
// directory was not created either.
TEST(WriteBulletinsFailureTest, MissingDisplayDirectoryStopsAtTheFirstFile) {
  const struct {
    Variant variant;
    std::string report;
  } cases[] = {
      {Variant::GreetingOnly, "Runtime error 003 at 0210:0001.\r\n"},
      {Variant::WithGift, "Runtime error 003 at 0220:0001.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.variant));
    TempDir dir;
    const ChildEnding ending =
        RunInChild(c.variant, MakeSettings("missing", "30"), false);
    EXPECT_EQ(ending.status, 3);
    EXPECT_EQ(ending.out, c.report);
    EXPECT_EQ(dir.List(), "");
  }
}

// The check before the first change says what the first write would say,
// and lets a display directory that would take the bulletins pass.
TEST(CheckDisplayDirectoryTest, ReportsAsTheFirstWriteWould) {
  const struct {
    const char* what;
    const char* display;
    bool passes;
  } cases[] = {
      {"a directory", "Display", true},
      {"in other letter case", "DISPLAY", true},
      {"with a trailing separator", "display\\", true},
      {"missing", "missing", false},
      {"a directory on the way missing", "missing\\display", false},
      {"a file in its place", "plain", false},
      {"a dangling link in its place", "dangling", false},
      {"too long a path", nullptr, false},
  };
  // Long enough for the bulletins' names only: "." alone would fit.
  const std::string too_long(245, 'd');
  for (const Variant variant : {Variant::GreetingOnly, Variant::WithGift}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(Name(variant)) + ", " + c.what);
      TempDir dir;
      HostFileSystem disk;
      dir.Write("display/keep", "");
      dir.Write("plain", "a file");
      ASSERT_EQ(symlink("nowhere", "dangling"), 0);
      // A null display stands for the 245-character path. Joined to "\sfbday.BBS", 11 characters,
      // it makes 256, one more than a Str255 holds.
      const BulletinSettings config =
          MakeSettings(c.display ? c.display : too_long.c_str(), "30");
      // The check runs before the write, and the listing between them shows that it added and
      // removed nothing at the top of the directory.
      const Ending check =
          RunToEnd([&] { CheckDisplayDirectory(disk, variant, config); });
      EXPECT_EQ(dir.List(), "dangling display plain ");
      const Ending write =
          RunToEnd([&] { WriteBulletins(disk, variant, config); });
      if (c.passes) {
        EXPECT_EQ(check.status, -1) << check.report;
        EXPECT_EQ(write.status, -1) << write.report;
      } else {
        // Without this line two runs that both returned, each with status -1, would count as
        // agreeing.
        EXPECT_NE(check.status, -1);
        EXPECT_EQ(check.status, write.status);
        EXPECT_EQ(check.report, write.report);
      }
    }
  }
}

// Each case makes one bulletin read-only. Where it comes second in the variant's order, the first
// must be complete and new; where it comes first, the other must not be touched. With WithGift and
// a read-only "sfbday.BBS", "sfbday.clr" is finished, then the run ends with error 5, access
// denied, at 0210.
TEST(WriteBulletinsFailureTest, ReadOnlyBulletinKeepsItsOldContent) {
  const std::string old = "old bulletin\r\n";
  const struct {
    Variant variant;
    const char* read_only;
    std::string report;
    // What the display directory holds afterwards: the bulletin finished
    // before the failure, or the old files.
    const char* finished;
  } cases[] = {
      {Variant::WithGift, "sfbday.BBS", "Runtime error 005 at 0210:0001.\r\n",
       "sfbday.clr"},
      {Variant::GreetingOnly, "sfbday.clr",
       "Runtime error 005 at 0220:0001.\r\n", "sfbday.BBS"},
      {Variant::GreetingOnly, "sfbday.BBS",
       "Runtime error 005 at 0210:0001.\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.variant)) + ", " + c.read_only);
    TempDir dir;
    HostFileSystem disk;
    dir.Write("reference/x", "");
    // Written by the test process itself, as the model for the bulletin finished before the
    // failure.
    WriteBulletins(disk, c.variant, MakeSettings("reference", "30"));
    dir.Write(std::string("display/") + c.read_only, old);
    // When the first write is the one to fail, the second file gets old content too, so that a run
    // going on past the error would be seen to change it.
    if (c.finished == nullptr) dir.Write("display/sfbday.clr", old);
    chmod(("display/" + std::string(c.read_only)).c_str(), 0444);
    // Root is stopped by no file mode: the files go to an ordinary user, so
    // that only the mode bars the write.
    if (!GiveToOrdinaryUser(dir.path())) {
      GTEST_SKIP() << "cannot hand the files to an ordinary user";
    }
    const ChildEnding ending =
        RunInChild(c.variant, MakeSettings("display", "30"), true);
    if (ending.status == kNoOrdinaryUser) {
      GTEST_SKIP() << "cannot run as an ordinary user, and file modes do "
                      "not stop root";
    }
    EXPECT_EQ(ending.status, 5);
    EXPECT_EQ(ending.out, c.report);
    // Both names and no others: a failed replacement leaves no partial or temporary file behind.
    EXPECT_EQ(dir.List("display"), "sfbday.BBS sfbday.clr ");
    EXPECT_EQ(dir.Read(std::string("display/") + c.read_only), old);
    if (c.finished != nullptr) {
      EXPECT_EQ(dir.Read(std::string("display/") + c.finished),
                dir.Read(std::string("reference/") + c.finished));
    } else {
      EXPECT_EQ(dir.Read("display/sfbday.clr"), old);
    }
  }
}

}  // namespace
