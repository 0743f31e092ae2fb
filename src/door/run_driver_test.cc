// A hang-up, a TERM or any other signal that ends the program, coming while a
// caller is served, ends the run only once the gift is whole or taken back:
// never with the time granted and the caller unrecorded.
#include "door/run_driver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host_file_system.h"
#include "host/signals.h"
#include "program/program.h"
#include "testing/crlf.h"
#include "testing/drop_files.h"
#include "testing/fake_console.h"
#include "testing/forwarding_file_system.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

Date Birthday() { return Date{2026, 6, 15, 1}; }

const std::vector<std::string> kEarlierList = {
    "Monday June 15, 2026", "Someone", "Not Used", "0", "0", "0", "0"};
constexpr const char* kEarlierLog = "earlier entries\r\n";

std::vector<std::string> SfDoors(const char* time_line) {
  std::vector<std::string> lines(34, "0");
  lines[1] = "Jane Doe";
  lines[15] = time_line;
  return lines;
}

void LayTree(const TempDir& dir) {
  dir.Write(
      "node/DOOR.SYS",
      CrLf(DoorSysLines({{10, "Jane Doe"}, {15, "20"}, {32, "06-15-80"}})));
  dir.Write("node/SFDOORS.DAT", CrLf(SfDoors("3600")));
  dir.Write("work/CALLERS.LOG", kEarlierLog);
  dir.MakeDir("display");
  dir.Write(
      "door/natalbox.cfg",
      CrLf({dir.path() + "/work", dir.path() + "/display", "30", "Y", "10"}));
  dir.Write("door/natalbox.dat", CrLf(kEarlierList));
}

// Has another process send `signal_number` as the step whose journal name
// begins with `when` is asked, as a BBS would (a SIGPIPE the program sent
// itself would be its own write's); with `fail`, that step then fails with
// code 5.
class SignalAt : public ForwardingFileSystem {
 public:
  SignalAt(FileSystem& inner, std::string when, int signal_number, bool fail)
      : ForwardingFileSystem(inner),
        when_(std::move(when)),
        signal_(signal_number),
        fail_(fail) {}

  int OpenReplace(std::string_view path, int* handle) override {
    if (Hit("open-replace " + std::string(path))) return dos::kAccessDenied;
    return ForwardingFileSystem::OpenReplace(path, handle);
  }
  int OpenAppend(std::string_view path, int* handle) override {
    if (Hit("open-append " + std::string(path))) return dos::kAccessDenied;
    return ForwardingFileSystem::OpenAppend(path, handle);
  }

 private:
  bool Hit(const std::string& step) {
    if (step.find(when_) == std::string::npos) return false;
    const pid_t sender = fork();
    if (sender == 0) {
      kill(getppid(), signal_);
      _exit(0);
    }
    if (sender > 0) waitpid(sender, nullptr, 0);
    return fail_;
  }

  std::string when_;
  int signal_;
  bool fail_;
};

// The served run in a child with the program's handlers; how it ended.
int ServeInChild(const TempDir& dir, const char* when, int signal_number,
                 bool fail) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The signals that dump core end the run the same, with nothing left.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    InstallBrokenPipe();
    InstallSignalHandlers();
    HostFileSystem disk;
    SignalAt fs(disk, when, signal_number, fail);
    FakeConsoleHost silent;
    StdOutBytes out;
    const std::string drop = dir.path() + "/node";
    const char* argv[] = {"natalbox", drop.c_str()};
    InDirectory door(dir.path() + "/door");
    _exit(RunProgram(Platform{fs, silent, Birthday, out}, CommandLine{2, argv},
                     false));
  }
  int status = 0;
  EXPECT_GT(pid, 0);
  if (pid > 0) {
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
  }
  return status;
}

TEST(ServedRunSignalTest, AnEndingSignalEndsTheRunOnceTheGiftIsWhole) {
  // Each step from the grant to the record, the last the list's rewrite.
  for (const char* when : {"open-replace " /* SFDOORS.DAT's */, "sfbday.clr",
                           "open-append ", "natalbox.dat"}) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM,
                              SIGPIPE, SIGXFSZ, SIGRTMIN + 3}) {
      SCOPED_TRACE(std::string(when) + ", signal " +
                   std::to_string(signal_number));
      TempDir dir;
      LayTree(dir);
      const int status = ServeInChild(dir, when, signal_number, false);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), signal_number);
      EXPECT_EQ(dir.Read("node/SFDOORS.DAT"), CrLf(SfDoors("1800")));
      EXPECT_NE(dir.Read("work/CALLERS.LOG"), kEarlierLog);
      EXPECT_EQ(dir.Read("door/natalbox.dat"),
                CrLf({"Monday June 15, 2026", "Jane Doe", "Someone", "Not Used",
                      "0", "0", "0"}));
    }
  }
}

TEST(ServedRunSignalTest, OneDuringAFailedRunEndsItOnceTheGiftIsTakenBack) {
  for (int signal_number : {SIGTERM, SIGUSR2}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    LayTree(dir);
    const int status = ServeInChild(dir, "natalbox.dat", signal_number, true);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(dir.Read("node/SFDOORS.DAT"), CrLf(SfDoors("3600")));
    EXPECT_EQ(dir.Read("work/CALLERS.LOG"), kEarlierLog);
    EXPECT_EQ(dir.Read("door/natalbox.dat"), CrLf(kEarlierList));
  }
}

}  // namespace
