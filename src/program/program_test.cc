#include "program/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_file_system.h"
#include "testing/crlf.h"
#include "testing/fake_console.h"
#include "testing/served_tree.h"
#include "testing/std_out_sink.h"
#include "testing/temp_dir.h"

namespace {

Date Birthday() { return Date{2026, 6, 15, 1}; }

// A run-time error on a terminal is drawn into the screen; where no display
// shows that screen (the fake's, a terminal of no size) it is told on the
// side as well, and never twice where standard output already carries it.
TEST(RunProgramTest, ARuntimeErrorOnATerminalNoOneSeesIsTold) {
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "redirected");
    TempDir dir;
    LayOut(dir, {});
    dir.Write("door/natalbox.cfg",
              CrLf({dir.Path("work"), dir.Path("nowhere"), "30", "Y", "10"}));
    HostFileSystem disk;
    FakeConsoleHost host;
    StdOutBytes out;
    const std::string drop = dir.Path("node1");
    const char* argv[] = {"natalbox", drop.c_str()};
    InDirectory door(dir.Path("door"));
    const int status = RunProgram(Platform{disk, host, Birthday, out},
                                  CommandLine{2, argv}, terminal);
    EXPECT_EQ(status, 3);
    const std::string report = "Runtime error 003 at 0220:0001.";
    if (terminal) {
      EXPECT_EQ(host.said_off_screen,
                std::vector<std::string>{"natalbox: " + report});
    } else {
      EXPECT_EQ(host.said_off_screen, std::vector<std::string>{});
      EXPECT_TRUE(out.bytes.ends_with(report + "\r\n")) << out.bytes;
    }
  }
}

}  // namespace
