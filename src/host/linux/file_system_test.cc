#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdarg.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>

#include <regex>
#include <string>
#include <vector>

#include "host/linux/host_file_system.h"
#include "testing/crash_model.h"
#include "testing/ordinary_user.h"
#include "testing/system_call_faults.h"
#include "testing/temp_dir.h"

namespace {

// Which file a DOS path reaches: the content of the one opened.
std::string Reach(FileSystem& files, const char* path) {
  int h = -1;
  int err = files.OpenRead(path, &h);
  if (err != dos::kOk) return "error " + std::to_string(err);
  char buf[64];
  int got = 0;
  files.Read(h, buf, sizeof buf, &got);
  files.Close(h);
  return std::string(buf, got);
}

TEST(PathResolutionTest, EverySpellingReachesTheFirstInByteOrder) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("Drop/DOOR.SYS", "upper");
  dir.Write("Drop/door.sys", "lower");
  dir.Write("Drop/Door.Sys", "mixed");
  dir.Write("Drop/SFDOORS.DAT", "sf");
  dir.Write("Work/Sub/Log.txt", "deep");
  dir.Write("plain", "file");
  struct {
    const char* path;
    std::string reached;
  } cases[] = {
      {"Drop\\door.sys", "upper"},  // even where the exact spelling exists
      {"Drop\\Door.Sys", "upper"},
      {"Drop\\DOOR.SYS", "upper"},
      {"drop\\DOOR.sys", "upper"},  // of several, the first in byte order
      {"DROP\\sfdoors.dat", "sf"},
      {"drop/SfDoors.Dat", "sf"},  // slashes are separators too
      {"work\\SUB\\log.TXT", "deep"},
      {"drop\\\\sfdoors.dat", "sf"},  // a doubled separator is passed on
      {"drop\\missing", "error 2"},
      {"nodir\\door.sys", "error 3"},
      {"plain\\door.sys", "error 3"},  // a file where a directory should be
      {"drop", "error 5"},             // a directory read as a file
  };
  for (const auto& c : cases)
    EXPECT_EQ(Reach(files, c.path), c.reached) << c.path;
}

TEST(ReplaceTest, WritesTheExistingNameAndLeavesNoTemporaryFile) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("SFBDAY.BBS", "old content that is longer");
  int h = -1;
  ASSERT_EQ(files.OpenReplace("sfbday.bbs", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  // Until the close the old file stands whole.
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "old content that is longer");
  ASSERT_EQ(files.Close(h), dos::kOk);
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "new");
  EXPECT_EQ(dir.List(), "SFBDAY.BBS ");

  ASSERT_EQ(files.OpenReplace("SFBDAY.BBS", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "torn", 4), dos::kOk);
  files.Discard(h);
  EXPECT_EQ(dir.Read("SFBDAY.BBS"), "new");
  EXPECT_EQ(dir.List(), "SFBDAY.BBS ");
}

TEST(ReplaceTest, ThroughALinkReplacesItsTarget) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("real/sfdoors.dat", "old");
  symlink("real/sfdoors.dat", "SFDOORS.DAT");
  int h = -1;
  ASSERT_EQ(files.OpenReplace("sfdoors.dat", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  ASSERT_EQ(files.Close(h), dos::kOk);
  EXPECT_EQ(dir.Read("real/sfdoors.dat"), "new");
  struct stat st;
  ASSERT_EQ(lstat("SFDOORS.DAT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A file listed, then removed by another before the run replaces it: the
// replacement is what a run that never listed it makes, a new file, or the
// twin still there.
TEST(ReplaceTest, ATargetGoneSinceItsListingIsReplacedAsNeverListed) {
  TempDir dir;
  for (const bool twin : {false, true}) {
    SCOPED_TRACE(twin);
    dir.Write("NATALBOX.DAT", "old");
    if (twin) dir.Write("natalbox.dat", "twin");
    HostFileSystem files;
    ASSERT_EQ(files.Exists("natalbox.dat"), dos::kOk);
    ASSERT_EQ(unlink("NATALBOX.DAT"), 0);
    int h = -1;
    ASSERT_EQ(files.OpenReplace("natalbox.dat", &h), dos::kOk);
    ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
    ASSERT_EQ(files.Close(h), dos::kOk);
    EXPECT_EQ(dir.List(), "natalbox.dat ");
    EXPECT_EQ(dir.Read("natalbox.dat"), "new");
    ASSERT_EQ(unlink("natalbox.dat"), 0);
  }
}

// The same for a file read or appended to: a twin still there is the file
// opened, as a run that never listed the one gone would find it.
TEST(PathResolutionTest, AFileGoneSinceItsListingIsOpenedAsNeverListed) {
  TempDir dir;
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append ? "append" : "read");
    dir.Write("CALLERS.LOG", "gone");
    dir.Write("callers.log", "twin");
    HostFileSystem files;
    ASSERT_EQ(files.Exists("callers.log"), dos::kOk);
    ASSERT_EQ(unlink("CALLERS.LOG"), 0);
    int h = -1;
    if (append) {
      ASSERT_EQ(files.OpenAppend("callers.log", &h), dos::kOk);
      ASSERT_EQ(files.Write(h, "+", 1), dos::kOk);
      ASSERT_EQ(files.Close(h), dos::kOk);
      EXPECT_EQ(dir.Read("callers.log"), "twin+");
    } else {
      EXPECT_EQ(Reach(files, "callers.log"), "twin");
    }
    ASSERT_EQ(unlink("callers.log"), 0);
    ASSERT_EQ(files.Exists("callers.log"), dos::kOk);  // still listed
    EXPECT_EQ(Reach(files, "callers.log"), "error 2");
  }
}

// The directories of an absolute path are listed once: every later
// spelling reaches the same twin, a failure is looked at again, and a file
// the run itself renames into a directory is known without a listing.
TEST(PathResolutionTest, AbsoluteDirectoriesResolvedOnce) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("Node/DOOR.SYS", "first");
  dir.Write("node/DOOR.SYS", "second");
  dir.Write("node/EXTRA", "only in the later twin");
  const std::string top = dir.path() + "/";
  const std::string node = top + "node\\";
  injected = {.path = top.c_str(), .listing_open_errno = EIO};
  EXPECT_EQ(Reach(files, (node + "door.sys").c_str()), "error 162");
  injected = {.counted_listing = top.c_str()};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (const char* spelling : {"node", "NODE", "Node", "nOdE"}) {
      EXPECT_EQ(Reach(files, (top + spelling + "\\door.sys").c_str()), "first");
      EXPECT_EQ(Reach(files, (top + spelling + "\\extra").c_str()), "error 2");
    }
  }
  EXPECT_EQ(injected.listings, 1);
  int h = -1;
  ASSERT_EQ(files.OpenReplace(node + "EXTRA", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  ASSERT_EQ(files.Close(h), dos::kOk);
  EXPECT_EQ(Reach(files, (node + "extra").c_str()), "new");
  EXPECT_EQ(files.Exists(node + "e*"), dos::kOk);
  EXPECT_EQ(dir.Read("Node/EXTRA"), "new");
  EXPECT_EQ(injected.listings, 1);
  injected = {};
}

// Looking is not finding: a search that fails gives its code; only the
// absence of the name or of a directory on the way is "not found".
TEST(PathResolutionTest, FailedSearchIsNoAbsence) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("node/DOOR.SYS", "door");
  struct {
    const char* what;
    Injected fault;
    int code;
  } cases[] = {
      {"listing, an I/O error", {.listing_open_errno = EIO}, 162},
      {"listing, no memory", {.listing_open_errno = ENOMEM}, 8},
      {"listing, too many open files", {.listing_open_errno = EMFILE}, 4},
      {"reading the listing, an I/O error", {.listing_read_errno = EIO}, 161},
      // Gone while it is read: what it held is not known either.
      {"reading the listing, the directory removed",
       {.listing_read_errno = ENOENT},
       3},
      // Not listable, so the names are looked up one by one.
      {"looking up a name, an I/O error",
       {.listing_open_errno = EACCES, .lstat_errno = EIO},
       162},
      {"looking up a name, no search permission",
       {.listing_open_errno = EACCES, .lstat_errno = EACCES},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    injected = c.fault;
    injected.path = "node/";
    EXPECT_EQ(files.Exists("node\\door.sys"), c.code);
    EXPECT_EQ(files.Exists("node\\d*.sys"), c.code);
    EXPECT_EQ(Reach(files, "node\\door.sys"),
              "error " + std::to_string(c.code));
    int h = -1;
    EXPECT_EQ(files.OpenReplace("node\\sfdoors.dat", &h), c.code);
    EXPECT_EQ(files.OpenAppend("node\\door.sys", &h), c.code);
    EXPECT_EQ(files.OpenLock("node\\door.sys", 0, &h), c.code);
    injected = {};
    EXPECT_EQ(dir.List("node"), "DOOR.SYS ");  // no second file beside it
  }
  EXPECT_EQ(files.Exists("node\\door.sys"), dos::kOk);
  EXPECT_EQ(files.Exists("node\\sfdoors.dat"), dos::kFileNotFound);
  EXPECT_EQ(files.Exists("nodir\\door.sys"), dos::kFileNotFound);
  EXPECT_EQ(files.Exists("node\\door.sys\\x"), dos::kFileNotFound);
}

// A node directory of mode 711 may be searched but not listed: the name is
// tried as written, in upper case and in lower case.
TEST(PathResolutionTest, SearchableButNotListable) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("node/DOOR.SYS", "upper");
  dir.Write("node/sfdoors.dat", "lower");
  dir.Write("node/Mixed.Txt", "mixed");
  dir.Write("closed/DOOR.SYS", "closed");
  chmod(dir.path().c_str(), 0711);
  chmod("node", 0711);
  chmod("closed", 0700);
  const struct {
    const char* path;
    std::string reached;
  } cases[] = {
      {"node\\door.sys", "upper"},    {"node\\DOOR.SYS", "upper"},
      {"node\\Door.Sys", "upper"},    {"node\\SFDOORS.DAT", "lower"},
      {"node\\Mixed.Txt", "mixed"},   {"node\\mixed.txt", "error 2"},
      {"node\\missing", "error 2"},   {"closed\\DOOR.SYS", "error 5"},
      {"closed\\missing", "error 5"},
  };
  int failed = AsOrdinaryUser([&] {
    int bad = 0;
    for (const auto& c : cases) {
      std::string got = Reach(files, c.path);
      if (got != c.reached) {
        fprintf(stderr, "%s reached %s\n", c.path, got.c_str());
        ++bad;
      }
    }
    return bad;
  });
  ASSERT_NE(failed, kNoOrdinaryUser) << "could not become an ordinary user";
  EXPECT_EQ(failed, 0);
}

// A lookup for a report: what the name is on disk, from the root, and what
// a run may do with it; a failed search is its code, not an absence.
TEST(InspectTest, TellsWhatARunWouldMeet) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("Node/DOOR.SYS", "door");
  dir.Write("ro/target.dat", "target");
  dir.Write("ro/kept.dat", "kept");
  symlink("ro/target.dat", "link.dat");
  mkfifo("fifo", 0666);
  const struct {
    const char* path;
    int code;
    std::string host_path;
    EntryInfo::Kind kind;
  } cases[] = {
      {"node\\door.sys", 0, "/Node/DOOR.SYS", EntryInfo::Kind::kFile},
      {"NODE", 0, "/Node", EntryInfo::Kind::kDirectory},
      {".", 0, "", EntryInfo::Kind::kDirectory},
      {"fifo", 0, "/fifo", EntryInfo::Kind::kOther},
      {"link.dat", 0, "/link.dat", EntryInfo::Kind::kFile},
      // Not found: the path as asked.
      {"node\\sfdoors.dat", 2, "/node/sfdoors.dat", EntryInfo::Kind::kFile},
      {"nodir\\door.sys", 3, "/nodir/door.sys", EntryInfo::Kind::kFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EntryInfo info;
    EXPECT_EQ(files.Inspect(c.path, &info), c.code);
    EXPECT_EQ(info.host_path, dir.path() + c.host_path);
    if (c.code == 0) {
      EXPECT_EQ(info.kind, c.kind);
    }
  }
  // A run that has not listed Node yet.
  HostFileSystem later;
  injected = {.path = "Node/", .listing_open_errno = EIO};
  EntryInfo info;
  EXPECT_EQ(later.Inspect("node\\door.sys", &info), 162);
  injected = {};

  // The modes, for a user they bind: a link into a directory the user may
  // not write is written in place but not replaced.
  chmod(dir.path().c_str(), 0755);
  chmod("ro", 0555);
  chmod("ro/target.dat", 0666);
  chmod("ro/kept.dat", 0444);
  chmod("Node", 0333);
  const int failed = AsOrdinaryUser([&] {
    const struct {
      const char* path;
      bool readable, writable, replaceable;
    } modes[] = {
        {"link.dat", true, true, false}, {"ro\\kept.dat", true, false, false},
        {"ro", true, false, false},      {"Node", false, true, false},
        {".", true, false, false},
    };
    int bad = 0;
    for (const auto& m : modes) {
      EntryInfo got;
      const int code = files.Inspect(m.path, &got);
      if (code != 0 || got.readable != m.readable ||
          got.writable != m.writable || got.replaceable != m.replaceable) {
        fprintf(stderr, "%s: code %d, %d %d %d\n", m.path, code, got.readable,
                got.writable, got.replaceable);
        ++bad;
      }
    }
    return bad;
  });
  ASSERT_NE(failed, kNoOrdinaryUser) << "could not become an ordinary user";
  EXPECT_EQ(failed, 0);
  chmod("Node", 0755);
  EXPECT_EQ(dir.List(), "Node fifo link.dat ro ");
  EXPECT_EQ(dir.List("ro"), "kept.dat target.dat ");
}

// Only regular files are read or written; nothing in a file's place makes
// an open wait.
TEST(SpecialFileTest, RefusedAtOnceWithACode) {
  HostFileSystem files;
  TempDir dir;
  mkfifo("fifo", 0666);
  symlink("/dev/zero", "zero");
  mknod("device", S_IFCHR | 0666, makedev(1, 3));  // as /dev/null
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  snprintf(addr.sun_path, sizeof addr.sun_path, "%s/socket",
           dir.path().c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  mkdir("directory", 0755);
  symlink("nowhere", "dangling");
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"fifo", 5},   {"zero", 5},      {"device", 5},
      {"socket", 5}, {"directory", 5}, {"dangling", 2},
  };
  alarm(10);  // an open that waits fails the test instead of hanging it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files.Exists(c.name), dos::kOk);  // an entry of any kind
    int h = -1;
    EXPECT_EQ(files.OpenRead(c.name, &h), c.code);
    EXPECT_EQ(files.OpenAppend(c.name, &h), c.code);
    EXPECT_EQ(files.OpenReplace(c.name, &h), c.code);
  }
  alarm(0);
  close(sock);
  EXPECT_EQ(dir.List(), "dangling device directory fifo socket zero ");
}

TEST(ReplaceTest, SyncsTheDirectoryAfterTheRename) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("natalbox.dat", "old");
  int h = -1;
  ASSERT_EQ(files.OpenReplace("NATALBOX.DAT", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  injected.directory_syncs = 0;
  ASSERT_EQ(files.Close(h), dos::kOk);
  EXPECT_EQ(injected.directory_syncs, 1);
  EXPECT_EQ(dir.Read("natalbox.dat"), "new");
}

// Restoring the owner clears set-user-ID and set-group-ID; the mode is
// restored after it.
TEST(ReplaceTest, KeepsOwnerAndSetIdBits) {
  HostFileSystem files;
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file away";
  TempDir dir;
  dir.Write("tool", "old");
  ASSERT_EQ(chown("tool", kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(chmod("tool", 06755), 0);
  int h = -1;
  ASSERT_EQ(files.OpenReplace("TOOL", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  ASSERT_EQ(files.Close(h), dos::kOk);
  struct stat st;
  ASSERT_EQ(stat("tool", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 06755u);
  EXPECT_EQ(st.st_uid, kOrdinaryUid);
  EXPECT_EQ(st.st_gid, kOrdinaryGid);
  EXPECT_EQ(dir.Read("tool"), "new");
}

// Only root may give a file away, so an owner or a group that differs
// from the run's alone must be kept as well as both.
TEST(ReplaceTest, KeepsAnOwnerOrAGroupThatAloneDiffers) {
  HostFileSystem files;
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file away";
  TempDir dir;
  const struct {
    const char* what;
    uid_t uid;
    gid_t gid;
  } cases[] = {
      {"owner alone", kOrdinaryUid, getegid()},
      {"group alone", geteuid(), kOrdinaryGid},
      {"both", kOrdinaryUid, kOrdinaryGid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("sfdoors.dat", "old");
    ASSERT_EQ(chown("sfdoors.dat", c.uid, c.gid), 0);
    int h = -1;
    ASSERT_EQ(files.OpenReplace("SFDOORS.DAT", &h), dos::kOk);
    ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
    ASSERT_EQ(files.Close(h), dos::kOk);
    struct stat st;
    ASSERT_EQ(stat("sfdoors.dat", &st), 0);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(dir.Read("sfdoors.dat"), "new");
  }
}

// A file system that keeps no modes or owners (FAT through FUSE) refuses to
// set them: the replacement goes on without. Any other failure to set them
// fails it before a byte is written, and its new file goes with it.
TEST(ReplaceTest, AModeOrOwnerNotKeptCostsOnlyTheMode) {
  const struct {
    const char* what;
    Injected fault;
    int code;
  } cases[] = {
      {"mode, not implemented", {.fchmod_errno = ENOSYS}, dos::kOk},
      {"mode, not permitted", {.fchmod_errno = EPERM}, dos::kOk},
      {"mode, not supported", {.fchmod_errno = EOPNOTSUPP}, dos::kOk},
      {"mode, an I/O error", {.fchmod_errno = EIO}, dos::kHardwareFailure},
      {"owner, not implemented", {.fchown_errno = ENOSYS}, dos::kOk},
      {"owner, not supported", {.fchown_errno = ENOTSUP}, dos::kOk},
      {"owner, an I/O error", {.fchown_errno = EIO}, dos::kHardwareFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault.fchown_errno != 0 && geteuid() != 0) continue;
    HostFileSystem files;
    TempDir dir;
    dir.Write("sfdoors.dat", "old");
    if (c.fault.fchown_errno != 0) {
      ASSERT_EQ(chown("sfdoors.dat", kOrdinaryUid, kOrdinaryGid), 0);
    }
    int h = -1;
    injected = c.fault;
    const int opened = files.OpenReplace("SFDOORS.DAT", &h);
    injected = {};
    EXPECT_EQ(opened, c.code);
    if (opened == dos::kOk) {
      EXPECT_EQ(files.Write(h, "new", 3), dos::kOk);
      EXPECT_EQ(files.Close(h), dos::kOk);
    }
    EXPECT_EQ(dir.List(), "sfdoors.dat ");
    EXPECT_EQ(dir.Read("sfdoors.dat"), c.code == dos::kOk ? "new" : "old");
  }
}

// The run's own directory removed under it: no operation says "not
// found", which the run would take for a file it may create.
TEST(PathResolutionTest, TheCurrentDirectoryRemovedIsNoAbsence) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("gone/natalbox.dat", "list");
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(unlink("natalbox.dat"), 0);
  ASSERT_EQ(rmdir((dir.path() + "/gone").c_str()), 0);
  int h = -1;
  EXPECT_EQ(files.Exists("natalbox.dat"), dos::kPathNotFound);
  EXPECT_EQ(files.OpenRead("natalbox.dat", &h), dos::kPathNotFound);
  EXPECT_EQ(files.OpenReplace("natalbox.dat", &h), dos::kPathNotFound);
  EntryInfo info;
  EXPECT_EQ(files.Inspect("natalbox.dat", &info), dos::kPathNotFound);
  EXPECT_STREQ(info.host_path, "natalbox.dat") << "a report names the path";
  EXPECT_EQ(files.Inspect(".", &info), dos::kPathNotFound);
  EXPECT_STREQ(info.host_path, ".");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

// A name as long as the host allows, in a directory of one too.
TEST(PathResolutionTest, AComponentOf255BytesResolves) {
  HostFileSystem files;
  TempDir dir;
  const std::string longest(255, 'n');
  dir.Write(longest + "/" + longest, "deep");
  std::string upper(255, 'N');
  EXPECT_EQ(Reach(files, (upper + "\\" + longest).c_str()), "deep");
  EXPECT_EQ(Reach(files, (dir.path() + "/" + longest + "\\" + upper).c_str()),
            "deep");
  EXPECT_EQ(files.Exists(longest + "\\" + upper), dos::kOk);
  EXPECT_EQ(Reach(files, (longest + "\\" + longest + "n").c_str()), "error 3");
}

// The new file waits beside its target under the name NATALBOX.DOC tells a
// sysop to look for, and nothing of it is left after the close.
TEST(ReplaceTest, TheNewFileIsNamedForTheSysopInTheTargetsDirectory) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("real/sfdoors.dat", "old");
  dir.Write("node/keep", "");
  ASSERT_EQ(symlink("../real/sfdoors.dat", "node/SFDOORS.DAT"), 0);
  dir.Write("node/door.sys", "old");
  const std::regex temporary("\\.natalbox-[A-Za-z0-9]{6} ");
  const struct {
    const char* path;
    const char* directory;  // where the new file is made
    const char* rest;       // the other names there
  } cases[] = {
      {"node\\DOOR.SYS", "node", "SFDOORS.DAT door.sys keep "},
      {"node\\sfdoors.dat", "real", "sfdoors.dat "},  // through the link
      {"node\\NEW.TXT", "node", "SFDOORS.DAT door.sys keep "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int h = -1;
    ASSERT_EQ(files.OpenReplace(c.path, &h), dos::kOk);
    const std::string names = dir.List(c.directory);
    EXPECT_TRUE(std::regex_search(names, temporary)) << names;
    EXPECT_EQ(std::regex_replace(names, temporary, ""), c.rest);
    files.Discard(h);
    EXPECT_EQ(dir.List(c.directory), c.rest);
  }
}

// The new file a killed replacement leaves is found again by its name and
// aged by its last write; an open replacement's own new file is one too,
// and other names beginning alike are not.
TEST(LeftoverTest, FindsTheNewFilesOfReplacementsWithTheirAge) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("node/.natalbox-AbC123", "half a list");
  dir.Write("node/.natalbox-short", "");
  dir.Write("node/natalbox-AbC1234", "");
  dir.MakeDir("node/sub");
  dir.Write("node/sub/.natalbox-zzzzzz", "");
  const time_t two_hours_ago = time(nullptr) - 7200;
  const struct timespec times[2] = {{two_hours_ago, 0}, {two_hours_ago, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "node/.natalbox-AbC123", times, 0), 0);
  LeftoverFile found[4];
  int count = -1;
  ASSERT_EQ(files.FindLeftovers("NODE", found, 4, &count), dos::kOk);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(found[0].name, ".natalbox-AbC123");
  EXPECT_GE(found[0].age_seconds, 7200);
  EXPECT_LT(found[0].age_seconds, 7260);

  int h = -1;
  ASSERT_EQ(files.OpenReplace("node\\door.sys", &h), dos::kOk);
  ASSERT_EQ(files.FindLeftovers("node", found, 1, &count), dos::kOk);
  EXPECT_EQ(count, 1);  // held to the room given
  ASSERT_EQ(files.FindLeftovers("node", found, 4, &count), dos::kOk);
  EXPECT_EQ(count, 2);
  files.Discard(h);

  EXPECT_EQ(files.FindLeftovers("missing", found, 4, &count),
            dos::kFileNotFound);
  EXPECT_EQ(files.FindLeftovers("missing\\node", found, 4, &count),
            dos::kPathNotFound);
  EXPECT_EQ(count, 0);
}

// A file dated in the future, by a clock set back since, is of no age yet.
TEST(LeftoverTest, AFileOfTheFutureIsNoOlderThanNow) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("node/.natalbox-AbC123", "");
  const time_t tomorrow = time(nullptr) + 86400;
  const struct timespec times[2] = {{tomorrow, 0}, {tomorrow, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "node/.natalbox-AbC123", times, 0), 0);
  LeftoverFile found[1];
  int count = -1;
  ASSERT_EQ(files.FindLeftovers("node", found, 1, &count), dos::kOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(found[0].age_seconds, 0);
}

// The listing is the host's own: an interrupted call made again, a failed
// one its code.
TEST(LeftoverTest, TheListingRetriesAnInterruptionAndReportsAFailure) {
  TempDir dir;
  dir.Write("node/.natalbox-AbC123", "");
  for (const char* call : {"open", "getdents64", "lstat"}) {
    SCOPED_TRACE(call);
    HostFileSystem files;
    LeftoverFile found[2];
    int count = -1;
    injected = {.interrupted = call};
    const int code = files.FindLeftovers("node", found, 2, &count);
    const int interruptions = injected.interruptions;
    injected = {};
    EXPECT_EQ(code, dos::kOk);
    EXPECT_EQ(count, 1);
    EXPECT_GT(interruptions, 0);
  }
  const struct {
    const char* what;
    Injected fault;
    int code;
  } cases[] = {
      {"opening the listing", {.listing_open_errno = EACCES}, 5},
      {"reading the listing", {.listing_read_errno = EIO}, 161},
      {"looking at a leftover", {.lstat_errno = EACCES}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostFileSystem files;
    injected = c.fault;
    injected.path = "node/";
    LeftoverFile found[2];
    int count = -1;
    EXPECT_EQ(files.FindLeftovers("node", found, 2, &count), c.code);
    injected = {};
  }
}

// The mount with the longest mount point a directory's real path begins
// with, whole components: /proc/self lies on /proc, /sys on sysfs and not
// on a mount under it.
TEST(VolumeTypeTest, NamesTheFileSystemOfTheDeepestMountAboveTheDirectory) {
  HostFileSystem files;
  TempDir dir;
  char type[64] = "unset";
  ASSERT_EQ(files.VolumeType("\\PROC\\self", type, sizeof type), dos::kOk);
  EXPECT_STREQ(type, "proc");
  ASSERT_EQ(files.VolumeType("\\sys", type, sizeof type), dos::kOk);
  EXPECT_STREQ(type, "sysfs");
  ASSERT_EQ(files.VolumeType("\\proc", type, 3), dos::kOk);
  EXPECT_STREQ(type, "pr");  // held to the room given
  EXPECT_EQ(files.VolumeType("missing", type, sizeof type), dos::kFileNotFound);
  EXPECT_STREQ(type, "");
  EXPECT_EQ(files.VolumeType("missing\\dir", type, sizeof type),
            dos::kPathNotFound);
}

TEST(ReplaceTest, TheSignalMaskIsAsItWas) {
  HostFileSystem files;
  TempDir dir;
  sigset_t before, after;
  sigemptyset(&before);
  sigaddset(&before, SIGUSR2);
  sigaddset(&before, SIGRTMIN + 1);
  sigset_t saved;
  ASSERT_EQ(sigprocmask(SIG_SETMASK, &before, &saved), 0);
  int h = -1;
  const int opened = files.OpenReplace("file.txt", &h);
  sigprocmask(SIG_SETMASK, nullptr, &after);
  const int closed = files.Close(h);
  sigset_t at_end;
  sigprocmask(SIG_SETMASK, &saved, &at_end);
  ASSERT_EQ(opened, dos::kOk);
  ASSERT_EQ(closed, dos::kOk);
  for (int n = 1; n <= SIGRTMAX; ++n) {
    EXPECT_EQ(sigismember(&after, n), sigismember(&before, n)) << n;
    EXPECT_EQ(sigismember(&at_end, n), sigismember(&before, n)) << n;
  }
}

// A rename that fails gives its code and takes the new file with it.
TEST(ReplaceTest, AFailedRenameLeavesNoTemporaryFile) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("natalbox.dat", "old");
  int h = -1;
  ASSERT_EQ(files.OpenReplace("NATALBOX.DAT", &h), dos::kOk);
  ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
  injected = {.rename_errno = EIO};
  const int closed = files.Close(h);
  injected = {};
  EXPECT_EQ(closed, dos::kWriteFault);
  EXPECT_EQ(dir.List(), "natalbox.dat ");
  EXPECT_EQ(dir.Read("natalbox.dat"), "old");
}

// After the rename the directory is synced. Where it cannot be opened to
// (no read permission) or its file system cannot sync one, the rename
// stands; any other failure is reported.
TEST(ReplaceTest, ADirectorySyncThatFailsIsAFailure) {
  const struct {
    const char* what;
    Injected fault;
    int code;
  } cases[] = {
      {"sync, an I/O error", {.directory_sync_errno = EIO}, dos::kWriteFault},
      {"sync, no space",
       {.directory_sync_errno = ENOSPC},
       dos::kDiskWriteError},
      {"sync not supported", {.directory_sync_errno = EINVAL}, dos::kOk},
      {"opening, an I/O error",
       {.path = "node/", .listing_open_errno = EIO},
       dos::kWriteFault},
      {"opening, not readable",
       {.path = "node/", .listing_open_errno = EACCES},
       dos::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostFileSystem files;
    TempDir dir;
    dir.Write("node/sfdoors.dat", "old");
    int h = -1;
    ASSERT_EQ(files.OpenReplace("node\\SFDOORS.DAT", &h), dos::kOk);
    ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
    injected = c.fault;
    const int closed = files.Close(h);
    injected = {};
    EXPECT_EQ(closed, c.code);
    EXPECT_EQ(dir.List("node"), "sfdoors.dat ");
    EXPECT_EQ(dir.Read("node/sfdoors.dat"), "new");  // renamed all the same
  }
}

// What a power cut could leave: each new file is on disk before it is
// renamed over its target, and each rename before the close says done.
TEST(ReplaceTest, EachReplacementIsSyncedBeforeItsRenameAndItsDirectoryAfter) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("a/one.txt", "old");
  dir.Write("b/two.txt", "old");
  injected = {.record = true};
  for (const char* path : {"a\\one.txt", "b\\two.txt", "three.txt"}) {
    int h = -1;
    ASSERT_EQ(files.OpenReplace(path, &h), dos::kOk);
    ASSERT_EQ(files.Write(h, "new", 3), dos::kOk);
    ASSERT_EQ(files.Close(h), dos::kOk);
  }
  const std::vector<std::string> events = injected.events;
  injected = {};
  int renames = 0;
  for (const std::string& e : events) renames += e.rfind("rename ", 0) == 0;
  EXPECT_EQ(renames, 3);
  EXPECT_EQ(CrashModel().Faults(events), std::vector<std::string>{});
  // The model itself: a write not synced, and a rename left unsynced.
  EXPECT_EQ(
      CrashModel().Faults({"write .natalbox-x", "rename .natalbox-x t d",
                           "fsync-dir d", "write .natalbox-y",
                           "fsync .natalbox-y", "rename .natalbox-y u e"}),
      (std::vector<std::string>{"t renamed from unsynced .natalbox-x",
                                "u renamed, e never synced"}));
}

TEST(ReadTest, AnInterruptedReadIsMadeAgain) {
  HostFileSystem files;
  TempDir dir;
  const std::string bytes(10000, 'r');
  dir.Write("door.sys", bytes);
  int h = -1;
  ASSERT_EQ(files.OpenRead("DOOR.SYS", &h), dos::kOk);
  injected = {.interrupted = "read"};
  std::string got;
  int code = dos::kOk;
  for (int n = 1, calls = 0; code == dos::kOk && n > 0 && calls < 100;
       ++calls) {
    char buf[4096];
    code = files.Read(h, buf, sizeof buf, &n);
    got.append(buf, code == dos::kOk ? n : 0);
  }
  const int interruptions = injected.interruptions;
  injected = {};
  files.Close(h);
  EXPECT_EQ(code, dos::kOk);
  EXPECT_EQ(got, bytes);
  EXPECT_GE(interruptions, 3);
}

// Seeking and telling where an append stands, interrupted, are made again.
TEST(SeekTest, AnInterruptedSeekIsMadeAgain) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("callers.log", "0123456789");
  int h = -1;
  ASSERT_EQ(files.OpenAppend("CALLERS.LOG", &h), dos::kOk);
  injected = {.interrupted = "lseek"};
  const int sought = files.Seek(h, 4);
  long long at = -1;
  const int told = files.Tell(h, &at);
  const int interruptions = injected.interruptions;
  injected = {};
  EXPECT_EQ(sought, dos::kOk);
  EXPECT_EQ(told, dos::kOk);
  EXPECT_EQ(at, 4);
  EXPECT_GE(interruptions, 1);
  ASSERT_EQ(files.Write(h, "ab", 2), dos::kOk);
  ASSERT_EQ(files.Close(h), dos::kOk);
  EXPECT_EQ(dir.Read("callers.log"), "0123ab6789");
}

TEST(LockTest, ExclusiveBoundedAndGoneWithItsHolder) {
  HostFileSystem files;
  TempDir dir;
  dir.Write("CALLERS.LOG", "log");
  const std::string before = dir.List();
  for (const char* path : {".", "callers.log"}) {
    SCOPED_TRACE(path);
    int held = -1;
    ASSERT_EQ(files.OpenLock(path, 0, &held), dos::kOk);
    int other = -1;
    timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    EXPECT_EQ(files.OpenLock(path, 100, &other), dos::kLockViolation);
    clock_gettime(CLOCK_MONOTONIC, &end);
    long waited_ms = (end.tv_sec - start.tv_sec) * 1000 +
                     (end.tv_nsec - start.tv_nsec) / 1000000;
    EXPECT_GE(waited_ms, 100);
    EXPECT_LT(waited_ms, 2000);
    ASSERT_EQ(files.Close(held), dos::kOk);
    ASSERT_EQ(files.OpenLock(path, 0, &other), dos::kOk);
    ASSERT_EQ(files.Close(other), dos::kOk);

    // A holder that is killed lets go at once.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int h = -1;
      if (files.OpenLock(path, 0, &h) != dos::kOk) _exit(1);
      write(ready[1], "x", 1);
      pause();
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(files.OpenLock(path, 0, &other), dos::kLockViolation);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(files.OpenLock(path, 1000, &other), dos::kOk);
    ASSERT_EQ(files.Close(other), dos::kOk);
  }
  int h = -1;
  EXPECT_EQ(files.OpenLock("missing", 0, &h), dos::kFileNotFound);
  mkfifo("fifo", 0666);
  HostFileSystem later;  // a run that lists the directory with the fifo
  EXPECT_EQ(later.OpenLock("fifo", 0, &h), dos::kAccessDenied);
  unlink("fifo");
  EXPECT_EQ(dir.List(), before);  // no lock file left behind
}

}  // namespace

// A directory that is gone where the run meets it, as a file system through
// FUSE answers for a removed current directory, is a path not found: the
// run never takes it for a missing file it may create. A file that is gone
// stays one.
TEST(PathResolutionTest, ADirectoryGoneIsAPathNotFound) {
  enum class Step { kLock, kCreate, kRename, kSync };
  const struct {
    const char* what;
    Step step;
    const char* path;
    Injected fault;
    int code;
  } cases[] = {
      {"locking the current directory",
       Step::kLock,
       ".",
       {.path = ".", .stat_errno = ENOENT},
       dos::kPathNotFound},
      {"the current directory gone once locked",
       Step::kLock,
       ".",
       {.fstat_errno = ENOENT},
       dos::kPathNotFound},
      {"locking a file",
       Step::kLock,
       "callers.log",
       {.path = "callers.log", .stat_errno = ENOENT},
       dos::kFileNotFound},
      {"making the new file",
       Step::kCreate,
       "natalbox.dat",
       {.create_errno = ENOENT},
       dos::kPathNotFound},
      {"renaming it into place",
       Step::kRename,
       "natalbox.dat",
       {.rename_errno = ENOENT},
       dos::kPathNotFound},
      {"syncing the directory",
       Step::kSync,
       "node\\natalbox.dat",
       {.path = "node/", .listing_open_errno = ENOENT},
       dos::kPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HostFileSystem files;
    TempDir dir;
    dir.Write("callers.log", "log");
    dir.Write("node/natalbox.dat", "old");
    int h = -1;
    int code = dos::kOk;
    if (c.step == Step::kLock || c.step == Step::kCreate) {
      injected = c.fault;
      code = c.step == Step::kLock ? files.OpenLock(c.path, 0, &h)
                                   : files.OpenReplace(c.path, &h);
      injected = {};
    } else {
      ASSERT_EQ(files.OpenReplace(c.path, &h), dos::kOk);
      injected = c.fault;
      code = files.Close(h);
      injected = {};
    }
    EXPECT_EQ(code, c.code);
  }
}
