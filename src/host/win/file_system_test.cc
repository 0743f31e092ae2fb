/*
 * Runs HostFileSystem against the real Windows file system and checks the DOS result codes and the
 * bytes and names left on disk. The fixture gives a test a fresh directory, fills and reads it by
 * plain Win32 calls that bypass the object under test, and clears it afterwards. Where a lock or a
 * forced end needs a second process, OtherRun starts one, learns through a pipe that it holds what
 * it took, and ends it by closing its input or by killing it. A test has to read that answer
 * before it relies on the other process's state.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/signals.h"
#include "host/win/host_file_system.h"
#include "testing/directory_names.h"
#include "testing/other_run.h"

namespace {

// Removes a directory and all below it, however deep.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW found;
  const HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // These entries stand for the directory itself and its parent, not for children to descend
      // into.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      // DeleteFileW refuses a read-only file, and some tests leave one behind, so the attributes
      // are cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &found));
    // The search holds the directory open, so it has to end before the directory can be removed.
    FindClose(h);
  }
  // RemoveDirectoryW takes an empty directory only, hence the children go first.
  RemoveDirectoryW(dir.c_str());
}

// A directory of its own below the system's temporary one, removed after.
// Wine gives processes the same few ids: the time makes the name new.
class WinFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char base[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof base, base), 0u);
    // GetTempPathA ends its result with a backslash, so none is added here.
    dir_ = std::string(base) + "natalbox-test-" +
           std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount64()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // This fails on a name that already exists, so a clash stops the test instead of mixing two
    // runs' files.
    ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    // The prefix lifts the MAX_PATH limit for the whole walk, which a deep tree left by a failed
    // test needs. It also turns off path normalisation, so the parts must be joined by single
    // backslashes.
    RemoveTree(L"\\\\?\\" + std::wstring(dir_.begin(), dir_.end()));
  }

  std::string Path(const char* name) const { return dir_ + "\\" + name; }

  // Replaces a file of the same name. A failed ASSERT here returns from Put alone: the test
  // records the failure but goes on.
  void Put(const char* name, const std::string& bytes) const {
    const HANDLE h = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD w = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), bytes.size(), &w, nullptr));
    CloseHandle(h);
  }

  std::string Get(const char* name) const {
    const HANDLE h =
        CreateFileA(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<none>";
    char buf[256];
    DWORD got = 0;
    ReadFile(h, buf, sizeof buf, &got, nullptr);
    CloseHandle(h);
    return std::string(buf, got);
  }

  // The expectations below show the form: a space follows a name, and an empty directory gives "".
  std::string Names() const { return DirectoryNames(dir_); }

  std::string dir_;
  HostFileSystem fs_;
};

TEST_F(WinFileSystemTest, NamesAreFoundWhateverTheirCase) {
  Put("door.sys", "caller\r\n");
  EXPECT_EQ(fs_.Exists(Path("DOOR.SYS")), dos::kOk);
  EXPECT_EQ(fs_.Exists(Path("D*.S?S")), dos::kOk);
  EXPECT_EQ(fs_.Exists(dir_ + "\\"), dos::kOk);
  // A trailing backslash asks for a directory, so an existing file does not match.
  EXPECT_EQ(fs_.Exists(Path("DOOR.SYS\\")), dos::kFileNotFound);
  EXPECT_EQ(fs_.Exists(Path("*.DAT")), dos::kFileNotFound);
  // Exists reports a missing directory as kFileNotFound, where OpenRead gives kPathNotFound for
  // the same case.
  EXPECT_EQ(fs_.Exists(Path("NONE\\DOOR.SYS")), dos::kFileNotFound);
  int h = -1;
  ASSERT_EQ(fs_.OpenRead(Path("Door.Sys"), &h), dos::kOk);
  char buf[16];
  int got = 0;
  ASSERT_EQ(fs_.Read(h, buf, sizeof buf, &got), dos::kOk);
  EXPECT_EQ(std::string(buf, got), "caller\r\n");
  // The end of the file is no error: the result stays kOk and the count is 0.
  ASSERT_EQ(fs_.Read(h, buf, sizeof buf, &got), dos::kOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(fs_.Close(h), dos::kOk);
}

TEST_F(WinFileSystemTest, OpeningTellsWhatIsMissingOrRefused) {
  int h = -1;
  EXPECT_EQ(fs_.OpenRead(Path("NONE.TXT"), &h), dos::kFileNotFound);
  EXPECT_EQ(fs_.OpenRead(Path("NONE\\X.TXT"), &h), dos::kPathNotFound);
  EXPECT_EQ(fs_.OpenRead(dir_, &h), dos::kAccessDenied);
  // A device's name in any directory is the device, no file.
  EXPECT_EQ(fs_.OpenRead(Path("NUL"), &h), dos::kAccessDenied);
  EXPECT_EQ(fs_.OpenAppend(Path("nul"), &h), dos::kAccessDenied);
  EXPECT_EQ(fs_.OpenAppend(Path("NONE.TXT"), &h), dos::kFileNotFound);
  EXPECT_EQ(fs_.OpenReplace(Path("NONE\\X.TXT"), &h), dos::kPathNotFound);
  EXPECT_EQ(fs_.OpenReplace(dir_, &h), dos::kAccessDenied);
  // No open has succeeded, so 3 names no open file. The null pointers require the handle to be
  // refused before the buffer or count is touched.
  EXPECT_EQ(fs_.Read(3, nullptr, 0, nullptr), dos::kInvalidHandle);
  // The refused OpenReplace calls must not leave a new file behind either.
  EXPECT_EQ(Names(), "");
}

TEST_F(WinFileSystemTest, AReplacementTakesTheOldNameWhenClosed) {
  Put("SFBDAY.BBS", "old");
  int h = -1;
  ASSERT_EQ(fs_.OpenReplace(Path("sfbday.bbs"), &h), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "new text", 8), dos::kOk);
  EXPECT_EQ(Get("SFBDAY.BBS"), "old");  // nothing seen before the close
  ASSERT_EQ(fs_.Close(h), dos::kOk);
  EXPECT_EQ(Get("SFBDAY.BBS"), "new text");
  // The name on disk stays as it was, and no other file is left.
  EXPECT_EQ(Names(), "SFBDAY.BBS ");

  // With no old file to replace, the close simply brings the name into being.
  ASSERT_EQ(fs_.OpenReplace(Path("NEW.CLR"), &h), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "x", 1), dos::kOk);
  ASSERT_EQ(fs_.Close(h), dos::kOk);
  EXPECT_EQ(Get("NEW.CLR"), "x");
}

TEST_F(WinFileSystemTest, AReplacementGivenUpOrFailedLeavesTheOldFile) {
  Put("LIST.DAT", "old");
  int h = -1;
  ASSERT_EQ(fs_.OpenReplace(Path("LIST.DAT"), &h), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "new", 3), dos::kOk);
  fs_.Discard(h);
  EXPECT_EQ(Get("LIST.DAT"), "old");
  EXPECT_EQ(Names(), "LIST.DAT ");

  // The move fails on a directory put in the file's place meanwhile; its
  // new file goes.
  ASSERT_EQ(fs_.OpenReplace(Path("LIST.DAT"), &h), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "new", 3), dos::kOk);
  // The swap has to follow OpenReplace, which refuses a directory at once; this way the failure
  // comes up in Close.
  ASSERT_TRUE(DeleteFileA(Path("LIST.DAT").c_str()));
  ASSERT_TRUE(CreateDirectoryA(Path("LIST.DAT").c_str(), nullptr));
  EXPECT_EQ(fs_.Close(h), dos::kAccessDenied);
  EXPECT_EQ(Names(), "LIST.DAT ");
}

TEST_F(WinFileSystemTest, AReadOnlyFileIsNoTargetForAReplacement) {
  Put("LIST.DAT", "old");
  ASSERT_TRUE(
      SetFileAttributesA(Path("LIST.DAT").c_str(), FILE_ATTRIBUTE_READONLY));
  int h = -1;
  // The refusal comes at the open, before a caller has written anything it would lose at the
  // close.
  EXPECT_EQ(fs_.OpenReplace(Path("LIST.DAT"), &h), dos::kAccessDenied);
  EXPECT_EQ(Get("LIST.DAT"), "old");
  EXPECT_EQ(Names(), "LIST.DAT ");
}

TEST_F(WinFileSystemTest, TheControlHandlerRemovesOpenReplacements) {
  Put("LIST.DAT", "old");
  int h = -1;
  ASSERT_EQ(fs_.OpenReplace(Path("LIST.DAT"), &h), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "new", 3), dos::kOk);
  // The call takes no argument, so it must find the open replacements through state kept outside
  // fs_. The Discard after it has to cope with a file that is already gone.
  RemoveReplacementFiles();
  fs_.Discard(h);
  EXPECT_EQ(Names(), "LIST.DAT ");
  EXPECT_EQ(Get("LIST.DAT"), "old");
}

// Only the names a replacement's new file takes, with the age of their last
// write; a run's own open replacement is one as well.
TEST_F(WinFileSystemTest, LeftoversAreTheNewFilesOfReplacements) {
  // The first name alone fits, with two hexadecimal groups after the prefix. The others have one
  // group, a group that is not hexadecimal, a suffix, or no leading dot.
  for (const char* name : {".natalbox-1a2b-3f", ".natalbox-12", ".natalbox-x-1",
                           ".natalbox-1-2.bak", "natalbox.dat"})
    Put(name, "x");
  const HANDLE left =
      CreateFileA(Path(".natalbox-1a2b-3f").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(left, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // A FILETIME is two 32-bit halves; the union joins them so that the subtraction can borrow
  // across them.
  ULARGE_INTEGER then = {{now.dwLowDateTime, now.dwHighDateTime}};
  // FILETIME counts steps of 100 ns, 10,000,000 to the second. Two hours are 72,000,000,000 steps,
  // more than 32 bits hold, hence the ull.
  then.QuadPart -= 7200ull * 10'000'000;
  const FILETIME written = {then.LowPart, then.HighPart};
  ASSERT_TRUE(SetFileTime(left, nullptr, nullptr, &written));
  CloseHandle(left);

  LeftoverFile found[4];
  int count = -1;
  ASSERT_EQ(fs_.FindLeftovers(dir_, found, 4, &count), dos::kOk);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(found[0].name, ".natalbox-1a2b-3f");
  EXPECT_GE(found[0].age_seconds, 7200);
  // The minute above 7200 allows for the time that passes between setting the date and the search.
  EXPECT_LT(found[0].age_seconds, 7260);

  int h = -1;
  // The open replacement's new file is the second match from here on, beside the one dated back.
  ASSERT_EQ(fs_.OpenReplace(Path("natalbox.dat"), &h), dos::kOk);
  ASSERT_EQ(fs_.FindLeftovers(dir_ + "\\", found, 1, &count), dos::kOk);
  EXPECT_EQ(count, 1);  // held to the room given
  ASSERT_EQ(fs_.FindLeftovers(dir_, found, 4, &count), dos::kOk);
  EXPECT_EQ(count, 2);
  fs_.Discard(h);

  // A missing last part gives kFileNotFound, a missing parent kPathNotFound. The count, 2 before
  // these calls, must be back at 0 after the failure.
  EXPECT_EQ(fs_.FindLeftovers(Path("MISSING"), found, 4, &count),
            dos::kFileNotFound);
  EXPECT_EQ(fs_.FindLeftovers(Path("MISSING\\NODE"), found, 4, &count),
            dos::kPathNotFound);
  EXPECT_EQ(count, 0);
}

// A file dated in the future, by a clock set back since, is of no age yet.
TEST_F(WinFileSystemTest, ALeftoverOfTheFutureIsNoOlderThanNow) {
  Put(".natalbox-1a2b-3f", "x");
  const HANDLE left =
      CreateFileA(Path(".natalbox-1a2b-3f").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(left, INVALID_HANDLE_VALUE);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER then = {{now.dwLowDateTime, now.dwHighDateTime}};
  // One day ahead. Plain subtraction would give an age of about -86400 seconds; the expected
  // result is held at 0.
  then.QuadPart += 86400ull * 10'000'000;
  const FILETIME written = {then.LowPart, then.HighPart};
  ASSERT_TRUE(SetFileTime(left, nullptr, nullptr, &written));
  CloseHandle(left);
  LeftoverFile found[1];
  int count = -1;
  ASSERT_EQ(fs_.FindLeftovers(dir_, found, 1, &count), dos::kOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(found[0].age_seconds, 0);
}

TEST_F(WinFileSystemTest, AppendsLandAtTheEndUntilASeek) {
  // Six bytes: three letters, CR, LF and the DOS end-of-file mark 0x1A, which counts as data here.
  Put("CALLERS.LOG", "one\r\n\x1a");
  int h = -1;
  ASSERT_EQ(fs_.OpenAppend(Path("callers.log"), &h), dos::kOk);
  long long size = 0;
  ASSERT_EQ(fs_.Size(h, &size), dos::kOk);
  EXPECT_EQ(size, 6);
  char tail[4];
  int got = 0;
  // Four bytes are asked for at offset 3 but three remain, so the read succeeds with got at 3.
  ASSERT_EQ(fs_.ReadAt(h, 3, tail, sizeof tail, &got), dos::kOk);
  EXPECT_EQ(std::string(tail, got), "\r\n\x1a");
  long long at = -1;
  ASSERT_EQ(fs_.Tell(h, &at), dos::kOk);
  EXPECT_EQ(at, 0);  // a read at an offset moves nothing
  // The position is still 0, yet the byte lands at the end: 6 + 1 = 7.
  ASSERT_EQ(fs_.Write(h, "A", 1), dos::kOk);
  ASSERT_EQ(fs_.Tell(h, &at), dos::kOk);
  EXPECT_EQ(at, 7);
  // After a seek, writes go where it points: "two" covers offsets 5 to 7, over the 0x1A and the
  // "A", and the file grows to 8 bytes.
  ASSERT_EQ(fs_.Seek(h, 5), dos::kOk);
  ASSERT_EQ(fs_.Write(h, "two", 3), dos::kOk);
  ASSERT_EQ(fs_.Tell(h, &at), dos::kOk);
  EXPECT_EQ(at, 8);
  // Cuts the final "o" and leaves the position at 8, now one past the end.
  ASSERT_EQ(fs_.Truncate(h, 7), dos::kOk);
  ASSERT_EQ(fs_.Tell(h, &at), dos::kOk);
  EXPECT_EQ(at, 8);
  ASSERT_EQ(fs_.Close(h), dos::kOk);
  EXPECT_EQ(Get("CALLERS.LOG"), "one\r\ntw");
}

// Another run, a process of its own (testing/other_run.h), which holds what
// it took until it is told to go or is killed.
class OtherRun {
 public:
  // A lock of `path`, waited for at most `wait_ms`.
  static OtherRun Lock(const std::string& path, int wait_ms = 0) {
    // The quotes keep a path with spaces in one argument. The object is built directly in the
    // caller's variable, so its handles have one owner; a copy would close them twice.
    return OtherRun("lock \"" + path + "\" " + std::to_string(wait_ms));
  }
  // A replacement of `path`, open and written to.
  static OtherRun Replace(const std::string& path) {
    return OtherRun("replace \"" + path + "\"");
  }

  explicit OtherRun(const std::string& arguments) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE child_in = nullptr;
    HANDLE child_out = nullptr;
    if (!CreatePipe(&child_in, &to_child_, &inherited, 0) ||
        !CreatePipe(&from_child_, &child_out, &inherited, 0))
      return;
    // The child must not inherit our ends. With its own copy of the write end, it would not see
    // its input end when the destructor closes ours.
    SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = child_in;
    start.hStdOutput = child_out;
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = OtherRunCommand(arguments);
    const bool started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                       nullptr, nullptr, &start, &process_);
    // Once our copies of the child's ends are closed, a read from a child that has died fails
    // instead of blocking, and a later OtherRun cannot inherit them.
    CloseHandle(child_in);
    CloseHandle(child_out);
    // A null hProcess marks a failed start for result() and the destructor.
    if (!started) process_ = {};
  }
  // Closing the child's input is the signal to go, so it must come before the wait, or the wait
  // would run its full ten seconds. After Kill the wait returns at once.
  ~OtherRun() {
    if (to_child_ != nullptr) CloseHandle(to_child_);
    if (process_.hProcess != nullptr) {
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (from_child_ != nullptr) CloseHandle(from_child_);
  }
  // The code the other run says once it holds what it took, or failed to;
  // -1 when it said none.
  int result() {
    // The pipe is read once and the answer kept. A child that said nothing is not asked again, as
    // answered_ is set before the read.
    if (process_.hProcess == nullptr || answered_) return result_;
    answered_ = true;
    std::string said;
    char buf[256];
    DWORD got = 0;
    // A read may bring part of a line, so the loop goes on to the newline, or until the child's
    // end of the pipe closes. This blocks while the child still waits for a lock.
    while (said.find('\n') == std::string::npos &&
           ReadFile(from_child_, buf, sizeof buf, &got, nullptr) && got > 0)
      said.append(buf, got);
    // The code is the number after the first space; without a space the result stays -1.
    const size_t at = said.find(' ');
    if (at != std::string::npos) result_ = atoi(said.c_str() + at + 1);
    return result_;
  }
  void Kill() {
    TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone. Its locks and open files are released
    // as it ends, so callers may look only after this wait.
    WaitForSingleObject(process_.hProcess, 10000);
  }

 private:
  HANDLE to_child_ = nullptr;
  HANDLE from_child_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  bool answered_ = false;
  int result_ = -1;
};

TEST_F(WinFileSystemTest, ALockWaitsItsTimeThenGivesLockViolation) {
  Put("CALLERS.LOG", "");
  char cwd[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  int h = -1;
  {
    // The child starts in our current directory, so "." names the same place for both.
    OtherRun other = OtherRun::Lock(".");
    // Waiting for the answer makes sure the lock is held before the clock starts.
    ASSERT_EQ(other.result(), dos::kOk);
    // The same directory, spelt another way.
    const ULONGLONG start = GetTickCount64();
    // CharUpperA changes cwd in place, so the OpenLock further down uses the upper-case spelling
    // too.
    EXPECT_EQ(fs_.OpenLock(CharUpperA(cwd), 300, &h), dos::kLockViolation);
    const ULONGLONG waited = GetTickCount64() - start;
    // The tick count moves in steps of some 10 to 16 ms, so a wait of 300 may measure a little
    // short; 250 leaves room for that.
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 3000u);
    // A file's lock is its own.
    ASSERT_EQ(fs_.OpenLock(Path("callers.log"), 0, &h), dos::kOk);
    EXPECT_EQ(fs_.Close(h), dos::kOk);
  }
  // The other run's lock went with it; ours keeps out the next.
  ASSERT_EQ(fs_.OpenLock(cwd, 0, &h), dos::kOk);
  {
    OtherRun third = OtherRun::Lock(".");
    EXPECT_EQ(third.result(), dos::kLockViolation);
  }
  EXPECT_EQ(fs_.Close(h), dos::kOk);
  EXPECT_EQ(fs_.OpenLock(Path("NONE"), 0, &h), dos::kFileNotFound);
}

TEST_F(WinFileSystemTest, AWaitingRunGetsTheLockWhenItsHolderEnds) {
  Put("CALLERS.LOG", "");
  int h = -1;
  ASSERT_EQ(fs_.OpenLock(Path("CALLERS.LOG"), 0, &h), dos::kOk);
  {
    OtherRun waiting = OtherRun::Lock(Path("CALLERS.LOG"), 5000);
    // Gives the child time to start and queue for the lock. Should it be slower, it finds the lock
    // free and the test still passes.
    Sleep(200);
    // The close must come before result(), which blocks until the child has the lock or its 5
    // seconds are up.
    EXPECT_EQ(fs_.Close(h), dos::kOk);
    EXPECT_EQ(waiting.result(), dos::kOk);
  }

  // A killed holder's lock goes to the run that waits for it.
  OtherRun killed = OtherRun::Lock(Path("CALLERS.LOG"));
  ASSERT_EQ(killed.result(), dos::kOk);
  OtherRun next = OtherRun::Lock(Path("CALLERS.LOG"), 5000);
  Sleep(200);
  killed.Kill();
  EXPECT_EQ(next.result(), dos::kOk);
}

// A run ended by force, as Task Manager ends it, mid-replacement: the old
// file stays and the new one goes with the run.
TEST_F(WinFileSystemTest, AForcedEndLeavesNoNewFileOfAReplacement) {
  Put("natalbox.dat", "old");
  OtherRun killed = OtherRun::Replace(Path("natalbox.dat"));
  // The answer shows that the new file is open and written to, so the kill falls in
  // mid-replacement.
  ASSERT_EQ(killed.result(), dos::kOk);
  killed.Kill();
  EXPECT_EQ(Names(), "natalbox.dat ");
  EXPECT_EQ(Get("natalbox.dat"), "old");
}

// A door directory deep enough that its files' full paths pass the classic
// limit of 260 characters, reached by the relative names a run uses.
TEST_F(WinFileSystemTest, PathsPastTheClassicLimitReachTheirFiles) {
  std::string deep = dir_;
  std::vector<std::string> made;
  // A level adds 21 characters, a backslash and 20 letters. From 100 the length goes 121, 142 and
  // so on to 247, where 268 would be too long; the loop ends between 227 and 247.
  while (deep.size() + 21 < 248) {  // as deep as a directory may be made
    deep += "\\" + std::string(20, static_cast<char>('A' + made.size()));
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
    made.push_back(deep);
  }
  // This level passes what CreateDirectoryA accepts, so it is made through the wide call with the
  // prefix.
  const std::string sub_a = "\\\\?\\" + deep + "\\" + std::string(20, 'S');
  const std::wstring sub(sub_a.begin(), sub_a.end());
  ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
  char cwd[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(deep.c_str()));
  const std::string name = std::string(20, 'S') + "\\natalbox.dat";
  // The relative name has 20 + 1 + 12 = 33 characters, so even the shortest deep, 227, gives 227 +
  // 1 + 33 = 261.
  ASSERT_GT(deep.size() + 1 + name.size(), 260u);
  int h = -1;
  // EXPECT, not ASSERT, up to the return to cwd: leaving early would keep the process in the deep
  // directory, which could then not be removed.
  EXPECT_EQ(fs_.OpenReplace(name, &h), dos::kOk);
  EXPECT_EQ(fs_.Write(h, "long", 4), dos::kOk);
  EXPECT_EQ(fs_.Close(h), dos::kOk);
  EXPECT_EQ(fs_.Exists(name), dos::kOk);
  EXPECT_EQ(fs_.Exists(std::string(20, 'S') + "\\*.DAT"), dos::kOk);
  char buf[8];
  int got = 0;
  EXPECT_EQ(fs_.OpenRead(name, &h), dos::kOk);
  EXPECT_EQ(fs_.Read(h, buf, sizeof buf, &got), dos::kOk);
  EXPECT_EQ(std::string(buf, got), "long");
  EXPECT_EQ(fs_.Close(h), dos::kOk);
  ASSERT_TRUE(SetCurrentDirectoryA(cwd));
  // The removals go from the deepest level up. That of sub also shows that the replacement left no
  // second file, since a directory must be empty to go.
  EXPECT_TRUE(DeleteFileW((sub + L"\\natalbox.dat").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
  for (auto d = made.rbegin(); d != made.rend(); ++d)
    EXPECT_TRUE(RemoveDirectoryA(d->c_str()));
}

TEST_F(WinFileSystemTest, InspectTellsKindRightsAndTheFullPath) {
  Put("Door.Sys", "");
  Put("FIXED.TXT", "");
  ASSERT_TRUE(
      SetFileAttributesA(Path("FIXED.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  EntryInfo info;
  ASSERT_EQ(fs_.Inspect(Path("DOOR.SYS"), &info), dos::kOk);
  EXPECT_EQ(info.kind, EntryInfo::Kind::kFile);
  EXPECT_TRUE(info.readable);
  EXPECT_TRUE(info.writable);
  EXPECT_TRUE(info.replaceable);
  // The path comes back in the case stored on disk, not as it was asked for.
  EXPECT_EQ(std::string(info.host_path), Path("Door.Sys"));
  ASSERT_EQ(fs_.Inspect(Path("fixed.txt"), &info), dos::kOk);
  EXPECT_FALSE(info.writable);
  EXPECT_FALSE(info.replaceable);
  ASSERT_EQ(fs_.Inspect(dir_, &info), dos::kOk);
  EXPECT_EQ(info.kind, EntryInfo::Kind::kDirectory);
  EXPECT_TRUE(info.readable);
  EXPECT_TRUE(info.writable);
  EXPECT_EQ(fs_.Inspect(Path("NONE"), &info), dos::kFileNotFound);
  // The full path is filled in even when the last part does not exist.
  EXPECT_EQ(std::string(info.host_path), Path("NONE"));
  EXPECT_EQ(fs_.Inspect(Path("NONE\\X"), &info), dos::kPathNotFound);
}

}  // namespace
