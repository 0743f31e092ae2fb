#ifndef NATALBOX_TESTS_E2E_HARNESS_H_
#define NATALBOX_TESTS_E2E_HARNESS_H_

// End-to-end test harness: lays out a directory tree, runs the built program
// in an 80x25 pseudo-terminal (or without a terminal) with a fixed date, types
// keys into it and reads its screen back through libvterm.
//
// Typical use:
//
//   e2e::TempDir dir;
//   dir.WriteFile("drop/door.sys", "...");
//   e2e::Tree before = dir.Snapshot();
//   e2e::Terminal term({.args = {dir.Path("drop")}, .cwd = dir.path()});
//   EXPECT_EQ(term.WaitExit(), 0);
//   e2e::ScreenImage screen = term.Screen();
//   EXPECT_EQ(screen.Row(11), "  ■ ...");
//   EXPECT_EQ(screen.At(3, 11).fg, 12);
//   EXPECT_EQ(e2e::ChangedPaths(before, dir.Snapshot()),
//             std::vector<std::string>{});
//
// Positions are 1-based, column first, as the program's screens address
// them. Waits that time out fail the test (ADD_FAILURE with a screen dump) and
// return; nothing here blocks for ever.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// ---------------------------------------------------------------- Files

// One entry of a directory tree as a snapshot sees it.
struct TreeEntry {
  char kind;          // 'f' file, 'd' directory, 'l' symbolic link, '?' other
  mode_t mode;        // permission bits
  std::string bytes;  // a file's content, a link's target
  bool operator==(const TreeEntry&) const = default;
};
// Relative path ("drop/door.sys") to entry; the root itself is not listed.
using Tree = std::map<std::string, TreeEntry>;

// The paths created, deleted or changed (content, kind or mode) between two
// snapshots, sorted.
std::vector<std::string> ChangedPaths(const Tree& before, const Tree& after);

// A file's bytes; a file that cannot be read fails the test and gives "".
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

// A fresh directory under /tmp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Path(std::string_view relative) const;

  // Writes exactly `bytes`, creating missing parent directories; `mode` 0444
  // gives a read-only file.
  void WriteFile(std::string_view relative, std::string_view bytes,
                 mode_t mode = 0644) const;
  void MakeDir(std::string_view relative, mode_t mode = 0755) const;
  void SetMode(std::string_view relative, mode_t mode) const;
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

  Tree Snapshot() const;

  // Hands the whole tree to the ordinary user of RunOptions::as_user, so that
  // the program running as that user can enter it and write where the modes
  // allow. Does nothing when the tests do not run as root.
  void GiveToRunUser() const;

 private:
  std::string path_;
};

// --------------------------------------------------------------- Screen

// One character cell as read back from the terminal.
struct Cell {
  std::string text;  // the glyph as UTF-8; " " for an empty cell
  int fg;            // PC colour 0 to 15 (-1: not a palette colour)
  int bg;            // PC colour, 0 to 7 on the program's screens
  bool bold;         // bright intensity was asked for
  bool blink;
};

// The 80x25 screen at one moment, plain data.
struct ScreenImage {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Cell cells[kRows][kColumns];
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  int lines_scrolled = 0;  // rows pushed off the top since the start
  int bells = 0;           // BEL bytes the terminal acted on

  const Cell& At(int column, int row) const;
  // The row's glyphs as UTF-8, trailing blanks removed.
  std::string Row(int row) const;
  // `count` cells from (column, row), blanks kept.
  std::string Text(int column, int row, int count) const;
  // Position of the first occurrence of a text within a row, scanning rows
  // top to bottom; nullopt when it is nowhere.
  struct Position {
    int column;
    int row;
  };
  std::optional<Position> Find(std::string_view utf8) const;
  bool Contains(std::string_view utf8) const { return Find(utf8).has_value(); }
  // All rows, numbered, for failure messages.
  std::string Dump() const;
};

// CP437 bytes as UTF-8: every byte from 32 up becomes its glyph (127 is ⌂),
// control bytes 0 to 31 stay as they are so that a terminal acts on them.
std::string Cp437ToUtf8(std::string_view bytes);

// Draws a CP437 byte stream in ANSI.SYS dialect (a bulletin file, the logo)
// on a fresh 80x25 terminal and reads it back. ESC[s and ESC[u are carried
// out as save and restore. Control bytes reach the terminal as controls:
// libvterm takes LF without CR, and FF (12) as a line feed; 5, 2, 3 and 16
// do nothing. ScreenImage::lines_scrolled tells whether the screen scrolled.
ScreenImage RenderStream(std::string_view cp437_bytes);

// ------------------------------------------------------------ Running

// Every run gets LD_PRELOAD of libfaketime and FAKETIME set on the program
// alone (not on setpriv), TERM=xterm, LANG=C.UTF-8, TZ=UTC and a plain PATH;
// nothing else of the test's environment.
struct RunOptions {
  std::vector<std::string> args = {};  // argv[1..]
  std::string cwd = {};                // the program's current directory
  // libfaketime's start-at form: the clock starts there and runs on.
  std::string fake_time = "@2026-06-15 12:00:00";
  // Run as an ordinary user (uid/gid 65534 through setpriv when the tests
  // are root). Check UserRunUnavailable first; see SKIP_UNLESS_USER_RUN.
  bool as_user = false;
  // Terminal only: standard output goes to a regular file instead of the
  // pty (stdin and stderr stay on it); read it with CapturedStdout().
  bool capture_stdout = false;
  // Standard output opened from this absolute path instead (created or
  // truncated), e.g. /dev/full for a write that fails; both kinds of run,
  // and it wins over capture_stdout.
  std::string stdout_file = {};
};

// Empty when RunOptions::as_user can be had, otherwise why not.
std::string UserRunUnavailable();
#define SKIP_UNLESS_USER_RUN()                              \
  if (std::string e2e_reason = ::e2e::UserRunUnavailable(); \
      !e2e_reason.empty())                                  \
  GTEST_SKIP() << "needs a run as an ordinary user: " << e2e_reason

// The exit status as a shell gives it: the code, or 128 + the signal.
// -1 when the program did not end in time (the test has failed then).
constexpr int kNoExit = -1;

struct VtScreen;  // the libvterm behind a Terminal

// The program in an 80x25 pseudo-terminal that is its controlling terminal
// (own session). Its output is read whenever a method of this class runs;
// the program is killed at destruction when it has not ended.

class Terminal {
 public:
  explicit Terminal(const RunOptions& options);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types bytes as keys. An Esc that is not followed by '[' or 'O' in the
  // same call is a lone Esc: the harness pauses after it (kEscPauseMs) so
  // that it is not taken as the start of a key sequence. Until the program
  // has put the terminal in its own mode the line discipline still cooks
  // input: wait for a screen first.
  void Type(std::string_view bytes);
  static constexpr int kEscPauseMs = 250;
  // The break key: SIGINT to the program.
  void Interrupt();

  // Until the text shows anywhere on the screen; false (test failed) on
  // timeout.
  bool WaitForText(std::string_view utf8, int timeout_ms = 5000);
  // Until no output has come for `quiet_ms`; false (test failed) when the
  // output does not stop within the timeout.
  bool Settle(int quiet_ms = 200, int timeout_ms = 5000);
  // Waits for the end, reads the rest of the output, returns the status.
  int WaitExit(int timeout_ms = 10000);

  // The screen as it stands after the output received so far.
  ScreenImage Screen();
  // The screen as it stood when only the first `bytes` of Output() had
  // come, e.g. at the moment of a bell: ScreenAfter(Output().find('\a')).
  ScreenImage ScreenAfter(size_t bytes) const;
  // Everything the program wrote to the pty, unchanged.
  const std::string& Output() const { return output_; }
  // With capture_stdout: the bytes written to standard output so far.
  std::string CapturedStdout() const;
  bool Exited() const { return exited_; }

 private:
  // Reads available output, waiting up to `timeout_ms` for the first byte.
  // True when bytes came.
  bool Pump(int timeout_ms);
  void Reap(bool block);

  VtScreen* vt_;
  int master_ = -1;
  int stdout_fd_ = -1;
  pid_t pid_ = -1;
  bool master_eof_ = false;
  bool exited_ = false;
  int status_ = kNoExit;
  std::string output_;
};

// The result of a run without a terminal.
struct PlainRun {
  int status = kNoExit;
  std::string out;  // standard output, a regular file
  std::string err;  // standard error, a regular file
};

// Runs the program with no terminal at all (own session, no controlling
// tty): standard input from `stdin_bytes` through a pipe, or /dev/null when
// nullopt. Fails the test and kills the program after `timeout_ms`.
PlainRun RunWithoutTerminal(const RunOptions& options,
                            std::optional<std::string> stdin_bytes,
                            int timeout_ms = 10000);

}  // namespace e2e

#endif  // NATALBOX_TESTS_E2E_HARNESS_H_
