#include "program/logo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/shared/frame_encoder.h"
#include "support/ansi.h"
#include "support/runtime_error.h"
#include "testing/fake_console.h"
#include "testing/std_out_sink.h"

namespace {

std::string Row(const Screen& screen, int row) {
  return ScreenText(screen, 1, row, kScreenColumns);
}

void ExpectSameScreen(const Screen& built, const Screen& now) {
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Row(built, row), Row(now, row)) << "row " << row;
  }
  EXPECT_EQ(std::memcmp(built.attrs, now.attrs, sizeof now.attrs), 0);
  EXPECT_EQ(built.column, now.column);
  EXPECT_EQ(built.row, now.row);
  EXPECT_EQ(built.current_attr, now.current_attr);
  EXPECT_EQ(built.wrap, now.wrap);
  EXPECT_EQ(built.cursor_visible, now.cursor_visible);
  EXPECT_EQ(built.touched, now.touched);
}

// On a terminal the banner's screen was drawn when the program was built;
// it must be what the same bytes draw through the interpreter at run time,
// from the screen and standard output a door run starts with.
TEST(StartupLogoTest, TheBuiltScreenIsWhatTheBytesDrawNow) {
  std::string bytes;
  {
    FakeConsole fake;
    StdOutBytes sink;
    StdOutput out{fake.console, sink, false};
    StartupLogo(out);
    bytes = sink.bytes;
  }
  FakeConsole built;
  StdOutBytes unused;
  StdOutput built_out{built.console, unused, true};
  StartupLogo(built_out);

  // StartupLogo's steps, with the bytes interpreted now.
  FakeConsole now;
  StdOutput now_out{now.console, unused, true};
  ClearScreen(now.console);
  ASSERT_EQ(StdOutWrite(now_out, bytes), 0);
  ASSERT_EQ(StdOutFlush(now_out), 0);
  SetForeground(now.console, colour::kWhite);
  SetBackground(now.console, colour::kBlack);

  EXPECT_EQ(Row(now.screen(), 8).substr(0, 34),
            "   Birthday door for Spitfire BBS ");
  ExpectSameScreen(built.screen(), now.screen());
  // What the host was shown, once, before the console's colours changed.
  EXPECT_EQ(built.host.shows, 1);
  EXPECT_EQ(now.host.shows, 1);
  ExpectSameScreen(built.host.shown, now.host.shown);
  EXPECT_EQ(built.host.bells, 0);

  const AnsiState& b = built_out.ansi;
  const AnsiState& n = now_out.ansi;
  EXPECT_EQ(b.state, n.state);
  EXPECT_EQ(std::memcmp(b.params, n.params, sizeof n.params), 0);
  EXPECT_EQ(b.count, n.count);
  EXPECT_EQ(b.private_mode, n.private_mode);
  EXPECT_EQ(b.saved_column, n.saved_column);
  EXPECT_EQ(b.saved_row, n.saved_row);
  EXPECT_EQ(b.attr, n.attr);
  EXPECT_EQ(b.bell, n.bell);
}

// Redirected, the logo's bytes leave at its flush: a failure there is
// reported as the write it is.
TEST(StartupLogoTest, AFailedWriteIsReportedAsAWrite) {
  FakeConsole fake;
  StdOutBytes sink;
  sink.fail_code = 101;
  StdOutput out{fake.console, sink, false};
  try {
    StartupLogo(out);
    ADD_FAILURE() << "the logo was written";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 101);
    EXPECT_EQ(FormatReport(end).view(), "Runtime error 101 at 0100:0003.\r\n");
  }
}

// A host that keeps the prepared frame it was offered.
class PreparedHost : public FakeConsoleHost {
 public:
  const PreparedFrame* prepared = nullptr;
  void ShowPrepared(const Screen& screen, const PreparedFrame& frame) override {
    prepared = &frame;
    Show(screen);
  }
};

// On a terminal the banner's frame was encoded when the program was built:
// for every character set and kind of erase it is what the encoder makes now
// of the screen shown, on a terminal of the PC's size.
TEST(StartupLogoTest, TheBuiltFrameIsWhatTheEncoderMakesNow) {
  PreparedHost host;
  Console console{host};
  StdOutBytes unused;
  StdOutput out{console, unused, true};
  StartupLogo(out);
  ASSERT_NE(host.prepared, nullptr);
  EXPECT_EQ(host.shows, 1);
  ExpectSameScreen(*host.prepared->screen, host.shown);
  for (Charset charset : {Charset::kUtf8, Charset::kCp437, Charset::kAscii}) {
    for (bool erases_in_colour : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(charset)) +
                   (erases_in_colour ? ", bce" : ""));
      FrameEncoder encoder = {charset, erases_in_colour, {}};
      std::string now(kMaxFrameBytes, '\0');
      now.resize(EncodeFrame(encoder, host.shown, kScreenColumns, kScreenRows,
                             now.data()));
      EXPECT_EQ(PreparedBytes(*host.prepared, charset, erases_in_colour), now);
    }
  }
}

}  // namespace
