#ifndef NATALBOX_TESTS_E2E_HARNESS_H_
#define NATALBOX_TESTS_E2E_HARNESS_H_

// End-to-end test harness: lays out a directory tree (file_tree.h), runs the
// built program in an 80x25 pseudo-terminal or without a terminal with a
// fixed date (program_run.h), types keys into it and reads its screen back
// through libvterm (vt_screen.h).
//
// Typical use:
//
//   e2e::TempDir dir;
//   dir.Write("drop/door.sys", "...");
//   e2e::Tree before = e2e::Snapshot(dir);
//   e2e::Terminal term({.args = {dir.Path("drop")}, .cwd = dir.path()});
//   EXPECT_EQ(term.WaitExit(), 0);
//   e2e::ScreenImage screen = term.Screen();
//   EXPECT_EQ(screen.Row(11), "  ■ ...");
//   EXPECT_EQ(screen.At(3, 11).fg, 12);
//   EXPECT_EQ(e2e::ChangedPaths(before, e2e::Snapshot(dir)),
//             std::vector<std::string>{});

#include "file_tree.h"    // IWYU pragma: export
#include "program_run.h"  // IWYU pragma: export
#include "vt_screen.h"    // IWYU pragma: export

#endif  // NATALBOX_TESTS_E2E_HARNESS_H_
