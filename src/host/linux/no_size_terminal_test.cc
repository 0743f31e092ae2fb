/*
 * Opens pseudo-terminals of a given size and tests the slave end of each, then a pipe.
 */
#include "host/linux/no_size_terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

TEST(NoSizeTerminalTest, OnlyATerminalOfNoWidthAndNoHeight) {
  const struct {
    unsigned short columns, rows;
    bool no_size;
  } cases[] = {{0, 0, true}, {80, 25, false}, {0, 25, false}, {80, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " by " + std::to_string(c.rows));
    winsize size = {};
    size.ws_col = c.columns;
    size.ws_row = c.rows;
    int master = -1, slave = -1;
    // openpty gives the new terminal this size, which the ioctl then reads back.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    EXPECT_EQ(IsNoSizeTerminal(slave), c.no_size);
    close(slave);
    close(master);
  }
  // Not a terminal at all: nothing reported.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // TIOCGWINSZ fails on a pipe, so the zeroed winsize must not pass for 0 by 0.
  EXPECT_FALSE(IsNoSizeTerminal(pipe_ends[1]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
