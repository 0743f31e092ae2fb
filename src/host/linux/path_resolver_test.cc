#include "host/linux/path_resolver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/dos_error.h"
#include "testing/system_call_faults.h"
#include "testing/temp_dir.h"

namespace {

// Where a DOS path leads: the host path, or the code of its failure, or
// what is missing.
std::string Lead(PathResolver& resolver, const std::string& path) {
  Resolved r;
  const int err = resolver.Resolve(path, &r);
  if (err != dos::kOk) return "error " + std::to_string(err);
  switch (r.presence) {
    case Presence::kFound:
      return r.path;
    case Presence::kNoName:
      return "no name " + std::string(r.path);
    case Presence::kNoDirectory:
      return "no directory " + std::string(r.path);
  }
  return "?";
}

// The directory's time as a file system that keeps whole seconds shows
// it after changes made within its second: as it was.
void PutTime(const char* path, const timespec& at) {
  const timespec times[2] = {at, at};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

// Each directory is listed once, whatever the spellings and names asked
// of it, and a lookup the listing answers makes no system call at all.
TEST(PathResolverTest, EachDirectoryListedOnceAndAnsweredFromIt) {
  TempDir dir;
  dir.Write("Node/DOOR.SYS", "");
  dir.Write("Node/sfdoors.dat", "");
  dir.Write("NODE/door.sys", "");  // a twin: the first in byte order wins
  dir.Write("natalbox.cfg", "");
  const std::string top = dir.path() + "/";
  PathResolver resolver;
  injected = {.counted_listing = top.c_str()};
  const struct {
    std::string path;
    std::string lead;
  } cases[] = {
      {top + "node\\door.sys", top + "NODE/door.sys"},
      {top + "Node\\SFDOORS.DAT",  // only in the other twin
       "no name " + top + "NODE/SFDOORS.DAT"},
      {top + "NATALBOX.CFG", top + "natalbox.cfg"},
      {top + "missing", "no name " + top + "missing"},
      {top + "missing\\door.sys", "no directory " + top + "missing"},
      {"natalbox.CFG", "natalbox.cfg"},
      {"NoDe\\DOOR.SYS", "NODE/door.sys"},
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int calls = injected.calls;
    for (const auto& c : cases)
      EXPECT_EQ(Lead(resolver, c.path), c.lead) << c.path;
    // The second round asks nothing of the host.
    if (round == 1) {
      EXPECT_EQ(injected.calls, calls);
    }
  }
  EXPECT_EQ(injected.listings, 1);
  EXPECT_EQ(resolver.Search(top + "node\\*.SYS"), dos::kOk);
  EXPECT_EQ(resolver.Search(top + "node\\*.dat"), dos::kFileNotFound);
  EXPECT_EQ(resolver.Search("*.cfg"), dos::kOk);
  EXPECT_EQ(injected.listings, 1);
  injected = {};
}

// What the run itself renames into a listed directory is known without
// listing it again; what another puts there meanwhile is not, until the
// directory is locked.
TEST(PathResolverTest, KnowsWhatTheRunAddsAndLooksAgainUnderALock) {
  TempDir dir;
  dir.Write("old.dat", "");
  PathResolver resolver;
  injected = {.counted_listing = "."};
  EXPECT_EQ(Lead(resolver, "NATALBOX.DAT"), "no name NATALBOX.DAT");
  dir.Write("natalbox.dat", "");  // as the run's rename would
  resolver.Added("natalbox.dat", 0);
  resolver.Added("natalbox.dat", 0);  // a second time changes nothing
  EXPECT_EQ(Lead(resolver, "NATALBOX.DAT"), "natalbox.dat");
  EXPECT_EQ(resolver.Search("n*.dat"), dos::kOk);
  EXPECT_EQ(Lead(resolver, "OLD.DAT"), "old.dat");
  EXPECT_EQ(injected.listings, 1);

  dir.Write("other.dat", "");  // another node, before the lock
  EXPECT_EQ(Lead(resolver, "other.dat"), "no name other.dat");
  const int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(resolver.Locked(fd), dos::kOk);
  EXPECT_EQ(Lead(resolver, "OTHER.DAT"), "other.dat");
  EXPECT_EQ(injected.listings, 2);
  close(fd);
  injected = {};
}

// Another node's new list, and a list removed, in the second the directory
// last changed in: its time shows nothing on a file system that keeps
// whole seconds, and the lock sees both all the same.
TEST(PathResolverTest, ALockSeesChangesTheDirectorysTimeHides) {
  TempDir dir;
  dir.Write("gone.dat", "");
  const timespec second = {time(nullptr) - 1, 0};
  PutTime(".", second);
  PathResolver resolver;
  EXPECT_EQ(Lead(resolver, "natalbox.dat"), "no name natalbox.dat");
  EXPECT_EQ(Lead(resolver, "gone.dat"), "gone.dat");
  dir.Write("NATALBOX.DAT", "");
  ASSERT_EQ(unlink("gone.dat"), 0);
  PutTime(".", second);
  const int fd = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(resolver.Locked(fd), dos::kOk);
  close(fd);
  EXPECT_EQ(Lead(resolver, "natalbox.dat"), "NATALBOX.DAT");
  EXPECT_EQ(Lead(resolver, "gone.dat"), "no name gone.dat");
}

// A name with no lower-case letter comes first in byte order of all its
// spellings: where it is there as asked, it is found without a listing;
// any other spelling asked still reaches it.
TEST(PathResolverTest, ANameThereAsAskedNeedsNoListing) {
  TempDir dir;
  dir.Write("node/DOOR.SYS", "");
  dir.Write("node/door.sys", "");
  dir.Write("node/Sfdoors.dat", "");
  PathResolver resolver;
  injected = {.counted_listing = "node/"};
  EXPECT_EQ(Lead(resolver, "node\\DOOR.SYS"), "node/DOOR.SYS");
  EXPECT_EQ(injected.listings, 0);
  EXPECT_EQ(Lead(resolver, "node\\SFDOORS.DAT"), "node/Sfdoors.dat");
  EXPECT_EQ(Lead(resolver, "node\\Door.Sys"), "node/DOOR.SYS");
  EXPECT_EQ(Lead(resolver, "node\\DOOR.SYS"), "node/DOOR.SYS");
  EXPECT_EQ(injected.listings, 1);
  injected = {};
}

// Names of each length about the host's limit, each found in another
// spelling, at the end of a path and on the way.
TEST(PathResolverTest, ComponentsAboutTheLongestName) {
  TempDir dir;
  for (const size_t length : {252u, 253u, 254u, 255u}) {
    SCOPED_TRACE(length);
    PathResolver resolver;
    const std::string name(length, 'n');
    const std::string upper(length, 'N');
    dir.Write(name + "/" + name, "");
    EXPECT_EQ(Lead(resolver, upper + "\\" + upper), name + "/" + name);
    EXPECT_EQ(Lead(resolver, dir.path() + "\\" + upper + "\\" + upper),
              dir.path() + "/" + name + "/" + name);
    EXPECT_EQ(Lead(resolver, upper + "\\m"), "no name " + name + "/m");
    resolver.Added((name + "/" + name + "x").c_str(),
                   static_cast<int>(length) + 1);
  }
  PathResolver resolver;
  EXPECT_EQ(Lead(resolver, std::string(256, 'n')), "error 3");
  EXPECT_EQ(Lead(resolver, std::string(256, 'n') + "\\x"), "error 3");
}

// A directory far larger than the resolver's own room: its entries are
// all found, each in its first spelling, from the one listing.
TEST(PathResolverTest, AHugeDirectoryListedOnce) {
  TempDir dir;
  ASSERT_EQ(mkdir("big", 0755), 0);
  constexpr int kEntries = 30000;
  char name[64];
  for (int i = 0; i < kEntries; ++i) {
    snprintf(name, sizeof name, "big/Entry%05d.%s", i, i % 3 ? "txt" : "TXT");
    const int fd = open(name, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  dir.Write("big/entry00007.txt", "");  // a later twin of Entry00007.txt
  PathResolver resolver;
  injected = {.counted_listing = "big/"};
  for (int i = 0; i < kEntries; i += 997) {
    snprintf(name, sizeof name, "BIG\\ENTRY%05d.TXT", i);
    char expected[64];
    snprintf(expected, sizeof expected, "big/Entry%05d.%s", i,
             i % 3 ? "txt" : "TXT");
    EXPECT_EQ(Lead(resolver, name), expected);
  }
  EXPECT_EQ(Lead(resolver, "big\\entry00007.TXT"), "big/Entry00007.txt");
  EXPECT_EQ(Lead(resolver, "big\\entry30000.txt"),
            "no name big/entry30000.txt");
  EXPECT_EQ(resolver.Search("big\\*29999.*"), dos::kOk);
  EXPECT_EQ(resolver.Search("big\\*30000.*"), dos::kFileNotFound);
  EXPECT_EQ(injected.listings, 1);
  injected = {};
}

// The run's own directory removed under it: no lookup in it can say what
// is there, so none says "not found".
TEST(PathResolverTest, TheCurrentDirectoryRemovedIsAFailure) {
  TempDir dir;
  dir.Write("gone/natalbox.cfg", "");
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(unlink("natalbox.cfg"), 0);
  ASSERT_EQ(rmdir((dir.path() + "/gone").c_str()), 0);
  PathResolver resolver;
  Resolved r;
  EXPECT_EQ(resolver.ResolveExisting("natalbox.cfg", &r), dos::kPathNotFound);
  EXPECT_EQ(resolver.Search("natalbox.cfg"), dos::kPathNotFound);
  EXPECT_EQ(resolver.Search("*.cfg"), dos::kPathNotFound);
  // A listing that fails is not kept: the next lookup lists again.
  injected = {.counted_listing = "."};
  EXPECT_EQ(resolver.Search("natalbox.cfg"), dos::kPathNotFound);
  EXPECT_EQ(injected.listings, 1);
  injected = {};
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

}  // namespace

// A directory that may be searched but not listed: each name is tried as
// asked, in upper case and in lower case, the longest ones too.
TEST(PathResolverTest, ADirectorySearchedButNotListed) {
  TempDir dir;
  for (const size_t length : {254u, 255u}) {
    SCOPED_TRACE(length);
    const std::string upper(length, 'N');
    dir.Write("locked/" + upper, "");
    PathResolver resolver;
    injected = {.path = "locked", .listing_open_errno = EACCES};
    EXPECT_EQ(Lead(resolver, "locked\\" + std::string(length, 'n')),
              "locked/" + upper);
    EXPECT_EQ(Lead(resolver, "locked\\" + std::string(length - 1, 'n') + "M"),
              "no name locked/" + std::string(length - 1, 'n') + "M");
    injected = {};
  }
}

// An empty directory holds only its own "." and "..", which no pattern
// finds.
TEST(PathResolverTest, APatternFindsNothingInAnEmptyDirectory) {
  TempDir dir;
  dir.MakeDir("empty");
  PathResolver resolver;
  for (const char* pattern : {"*", "*.*", ".*", "?", "??", ".?", "*."}) {
    EXPECT_EQ(resolver.Search(std::string("empty\\") + pattern),
              dos::kFileNotFound)
        << pattern;
  }
}

// A file system blind to case finds DOOR.SYS as asked where the disk holds
// door.sys: the spelling on disk is what its listing shows, and what a
// rewrite keeps.
TEST(PathResolverTest, OnAFileSystemBlindToCaseTheSpellingIsTheListings) {
  TempDir dir;
  dir.Write("fat/door.sys", "");
  dir.Write("fat/SFDOORS.DAT", "");
  PathResolver resolver;
  injected = {.case_blind = "fat/"};
  EXPECT_EQ(Lead(resolver, "fat\\DOOR.SYS"), "fat/door.sys");
  EXPECT_EQ(Lead(resolver, "fat\\SFDOORS.DAT"), "fat/SFDOORS.DAT");
  injected = {};
}
