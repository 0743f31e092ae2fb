/*
 * Runs the program under test, on a pseudo-terminal or with no terminal at all, and lets tests
 * look at its screen, output, exit status and files. BuildExec prepares the command line before
 * the fork and ExecChild starts it in the child. For a terminal run, Pump is the one reader of the
 * pty: it appends the bytes to output_ and feeds them to a libvterm screen, from which Image
 * copies a ScreenImage. The waiting methods loop over Pump and Reap until their condition or a
 * deadline is met, so the screen advances only while one of the Terminal methods is pumping.
 * TempDir supplies the directories that runs work in and the snapshots to compare.
 */
#include "harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace e2e {
namespace {

using namespace std::literals;
namespace fs = std::filesystem;

constexpr const char* kFakeTimeLibrary = NATALBOX_FAKETIME;
// These are absolute paths because execve and execl do not search PATH.
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kEnv = "/usr/bin/env";
// The ordinary user of RunOptions::as_user: nobody / nogroup.
constexpr uid_t kRunUid = 65534;
constexpr gid_t kRunGid = 65534;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  // The cast drops fractions, so 0.9 ms left counts as 0 and a poll with it returns at once. A
  // deadline already past also gives 0, since a negative timeout would make poll wait without end.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Gives nullopt when the open or a read fails, which keeps an unreadable file apart from an empty
// one. A read broken off by a signal is tried again.
std::optional<std::string> ReadBytes(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, n);
  }
  close(fd);
  return bytes;
}

// Everything a file descriptor of a regular file holds, from offset 0.
std::string ReadWholeFd(int fd) {
  std::string bytes;
  char buf[65536];
  off_t offset = 0;
  for (;;) {
    // pread leaves the file offset alone. The child's stdout shares that offset with this
    // descriptor, so a plain read or a seek here would move the place where the program writes
    // next.
    ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, n);
    offset += n;
  }
  return bytes;
}

// Exit status as a shell reports it.
int ShellStatus(int wait_status) {
  // An exit code passes through, and death by a signal becomes 128 plus its number: SIGKILL,
  // number 9, gives 137.
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return kNoExit;
}

// ------------------------------------------------------ CP437 to UTF-8

// Byte to glyph; the control bytes stay themselves for the terminal.
constexpr std::string_view kCp437[256] = {
    "\x00"sv, "\x01"sv, "\x02"sv, "\x03"sv, "\x04"sv, "\x05"sv, "\x06"sv,
    "\x07"sv, "\x08"sv, "\x09"sv, "\x0a"sv, "\x0b"sv, "\x0c"sv, "\x0d"sv,
    "\x0e"sv, "\x0f"sv, "\x10"sv, "\x11"sv, "\x12"sv, "\x13"sv, "\x14"sv,
    "\x15"sv, "\x16"sv, "\x17"sv, "\x18"sv, "\x19"sv, "\x1a"sv, "\x1b"sv,
    "\x1c"sv, "\x1d"sv, "\x1e"sv, "\x1f"sv, " "sv,    "!"sv,    "\""sv,
    "#"sv,    "$"sv,    "%"sv,    "&"sv,    "'"sv,    "("sv,    ")"sv,
    "*"sv,    "+"sv,    ","sv,    "-"sv,    "."sv,    "/"sv,    "0"sv,
    "1"sv,    "2"sv,    "3"sv,    "4"sv,    "5"sv,    "6"sv,    "7"sv,
    "8"sv,    "9"sv,    ":"sv,    ";"sv,    "<"sv,    "="sv,    ">"sv,
    "?"sv,    "@"sv,    "A"sv,    "B"sv,    "C"sv,    "D"sv,    "E"sv,
    "F"sv,    "G"sv,    "H"sv,    "I"sv,    "J"sv,    "K"sv,    "L"sv,
    "M"sv,    "N"sv,    "O"sv,    "P"sv,    "Q"sv,    "R"sv,    "S"sv,
    "T"sv,    "U"sv,    "V"sv,    "W"sv,    "X"sv,    "Y"sv,    "Z"sv,
    "["sv,    "\\"sv,   "]"sv,    "^"sv,    "_"sv,    "`"sv,    "a"sv,
    "b"sv,    "c"sv,    "d"sv,    "e"sv,    "f"sv,    "g"sv,    "h"sv,
    "i"sv,    "j"sv,    "k"sv,    "l"sv,    "m"sv,    "n"sv,    "o"sv,
    "p"sv,    "q"sv,    "r"sv,    "s"sv,    "t"sv,    "u"sv,    "v"sv,
    "w"sv,    "x"sv,    "y"sv,    "z"sv,    "{"sv,    "|"sv,    "}"sv,
    "~"sv,    "⌂"sv,    "Ç"sv,    "ü"sv,    "é"sv,    "â"sv,    "ä"sv,
    "à"sv,    "å"sv,    "ç"sv,    "ê"sv,    "ë"sv,    "è"sv,    "ï"sv,
    "î"sv,    "ì"sv,    "Ä"sv,    "Å"sv,    "É"sv,    "æ"sv,    "Æ"sv,
    "ô"sv,    "ö"sv,    "ò"sv,    "û"sv,    "ù"sv,    "ÿ"sv,    "Ö"sv,
    "Ü"sv,    "¢"sv,    "£"sv,    "¥"sv,    "₧"sv,    "ƒ"sv,    "á"sv,
    "í"sv,    "ó"sv,    "ú"sv,    "ñ"sv,    "Ñ"sv,    "ª"sv,    "º"sv,
    "¿"sv,    "⌐"sv,    "¬"sv,    "½"sv,    "¼"sv,    "¡"sv,    "«"sv,
    "»"sv,    "░"sv,    "▒"sv,    "▓"sv,    "│"sv,    "┤"sv,    "╡"sv,
    "╢"sv,    "╖"sv,    "╕"sv,    "╣"sv,    "║"sv,    "╗"sv,    "╝"sv,
    "╜"sv,    "╛"sv,    "┐"sv,    "└"sv,    "┴"sv,    "┬"sv,    "├"sv,
    "─"sv,    "┼"sv,    "╞"sv,    "╟"sv,    "╚"sv,    "╔"sv,    "╩"sv,
    "╦"sv,    "╠"sv,    "═"sv,    "╬"sv,    "╧"sv,    "╨"sv,    "╤"sv,
    "╥"sv,    "╙"sv,    "╘"sv,    "╒"sv,    "╓"sv,    "╫"sv,    "╪"sv,
    "┘"sv,    "┌"sv,    "█"sv,    "▄"sv,    "▌"sv,    "▐"sv,    "▀"sv,
    "α"sv,    "ß"sv,    "Γ"sv,    "π"sv,    "Σ"sv,    "σ"sv,    "µ"sv,
    "τ"sv,    "Φ"sv,    "Θ"sv,    "Ω"sv,    "δ"sv,    "∞"sv,    "φ"sv,
    "ε"sv,    "∩"sv,    "≡"sv,    "±"sv,    "≥"sv,    "≤"sv,    "⌠"sv,
    "⌡"sv,    "÷"sv,    "≈"sv,    "°"sv,    "∙"sv,    "·"sv,    "√"sv,
    "ⁿ"sv,    "²"sv,    "■"sv,    " "sv,
};

// Encodes one code point in one to four bytes. U+2588 takes the three-byte branch: 0xE0 | 2, 0x80
// | 0x16 and 0x80 | 0x08 give E2 96 88. Codes from 0x110000 up append nothing.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// libvterm takes CSI s as a margin command and ignores CSI u; ANSI.SYS means
// save and restore by them, which libvterm knows as ESC 7 and ESC 8. Holds
// an unfinished ESC or ESC [ back until the next chunk.
class SaveRestoreRewriter {
 public:
  std::string Rewrite(std::string_view chunk) {
    // The held bytes go in front of the new chunk, so a sequence split between two reads is seen
    // whole. A chunk "x" ESC returns "x" and holds the ESC; a following "[s" then comes out as ESC
    // 7.
    std::string in = held_ + std::string(chunk);
    held_.clear();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '\x1b') {
        // This check also guards the indexing below: past it, in[i + 1] exists, and in[i + 2]
        // exists whenever in[i + 1] is '['.
        if (i + 1 == in.size() || (in[i + 1] == '[' && i + 2 == in.size())) {
          held_ = in.substr(i);
          break;
        }
        if (in[i + 1] == '[' && (in[i + 2] == 's' || in[i + 2] == 'u')) {
          // The literals are split because a hex escape takes every hex digit after it, so "\x1b7"
          // would be read as one escape.
          out += in[i + 2] == 's' ? "\x1b"
                                    "7"
                                  : "\x1b"
                                    "8";
          // Together with the loop's own step this passes over all three bytes. Forms with
          // parameters, such as ESC [ 1 s, do not match and are copied as they are.
          i += 2;
          continue;
        }
      }
      out += in[i];
    }
    return out;
  }
  // Hands over what is still held once no more input will come, and leaves the rewriter empty.
  std::string Flush() { return std::exchange(held_, {}); }

 private:
  std::string held_;
};

// PC colour numbers of libvterm's ANSI palette order 0 to 7.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// ------------------------------------------------------------- libvterm

// An 80x25 libvterm that keeps what the screen layer reports besides cells.
struct VtScreen {
  VTerm* vt;
  VTermScreen* screen;
  VTermState* state;
  SaveRestoreRewriter rewriter;
  bool cursor_visible = true;
  int lines_pushed = 0;
  int bells = 0;

  VtScreen() {
    // The object owns vt, while screen and state are borrowed from it and end with vterm_free.
    // UTF-8 mode has to be on before any input, since Feed passes UTF-8 bytes.
    vt = vterm_new(ScreenImage::kRows, ScreenImage::kColumns);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    state = vterm_obtain_state(vt);
    static const VTermScreenCallbacks kCallbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &VtScreen::OnTermProp,
        .bell = &VtScreen::OnBell,
        .resize = nullptr,
        .sb_pushline = &VtScreen::OnPushLine,
        .sb_popline = nullptr,
    };
    // The callbacks get this object as their user pointer and are set before the reset, so that
    // properties the reset reports reach it already.
    vterm_screen_set_callbacks(screen, &kCallbacks, this);
    vterm_screen_reset(screen, 1);
    // Bold with a colour reads as the bright colour, as on a PC screen.
    vterm_state_set_bold_highbright(state, 1);
  }
  ~VtScreen() { vterm_free(vt); }
  // A copy would free the same VTerm twice, and the callbacks would still point at the first
  // object.
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<VtScreen*>(user)->cursor_visible = value->boolean;
    }
    // Returning 1 accepts the property; libvterm does not store a value that its callback refuses.
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<VtScreen*>(user)->bells;
    return 1;
  }
  static int OnPushLine(int, const VTermScreenCell*, void* user) {
    // libvterm calls this for a line that leaves the top of the screen. Only the number is kept,
    // since no scrollback is offered to the tests.
    ++static_cast<VtScreen*>(user)->lines_pushed;
    return 1;
  }

  void Feed(std::string_view bytes) { Write(rewriter.Rewrite(bytes)); }
  void Finish() { Write(rewriter.Flush()); }
  void Write(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
  }

  // PC number of a colour; `foreground` tells which default applies.
  int PcColour(VTermColor colour, bool foreground, bool bold) const {
    // Default colours are settled first because they have no palette number of their own: the
    // foreground is 7, or 15 when bold, and the background is 0.
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return bold ? 15 : 7;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
      int idx = colour.indexed.idx;
      // The low three bits pick the hue and bit 3 the bright half. Index 9, bright red, gives
      // kAnsiToPc[1] + 8 = 12.
      return kAnsiToPc[idx & 7] + (idx & 8);
    }
    // A colour given as RGB or from the 256 palette: match the 16.
    vterm_state_convert_color_to_rgb(state, &colour);
    // Only an exact RGB match counts, and the lowest index wins if two entries are equal. A colour
    // outside the 16 gives -1, so a test sees it as no PC colour instead of a near one.
    for (int idx = 0; idx < 16; ++idx) {
      VTermColor entry;
      vterm_state_get_palette_color(state, idx, &entry);
      vterm_state_convert_color_to_rgb(state, &entry);
      if (entry.rgb.red == colour.rgb.red &&
          entry.rgb.green == colour.rgb.green &&
          entry.rgb.blue == colour.rgb.blue) {
        return kAnsiToPc[idx & 7] + (idx & 8);
      }
    }
    return -1;
  }

  ScreenImage Image() const {
    ScreenImage image;
    for (int row = 0; row < ScreenImage::kRows; ++row) {
      for (int col = 0; col < ScreenImage::kColumns; ++col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
        Cell& out = image.cells[row][col];
        // A cell may hold a base character and combining marks; the list ends at the first zero or
        // at the array's end.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
          AppendUtf8(out.text, cell.chars[i]);
        }
        // A cell nothing was written to has no character. Making it a space keeps the columns
        // after it in place when Text and Find join cells.
        if (cell.chars[0] == 0) out.text = " ";
        out.bold = cell.attrs.bold;
        out.blink = cell.attrs.blink;
        out.fg = PcColour(cell.fg, true, cell.attrs.bold);
        out.bg = PcColour(cell.bg, false, false);
        // The swap comes after both colours are resolved, so the defaults and the bold brightening
        // are those of the unreversed cell. Default text in reverse gives fg 0 and bg 7.
        if (cell.attrs.reverse) std::swap(out.fg, out.bg);
      }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(state, &cursor);
    // libvterm counts from 0 while the ScreenImage methods count from 1; only the cells array
    // keeps indexes from 0.
    image.cursor_column = cursor.col + 1;
    image.cursor_row = cursor.row + 1;
    image.cursor_visible = cursor_visible;
    image.lines_scrolled = lines_pushed;
    image.bells = bells;
    return image;
  }
};

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  // The byte must be unsigned, as a signed char from 0x80 up would index before the table. Byte
  // 0xDB becomes the full block, three bytes in UTF-8, so the result can be longer than the input.
  for (unsigned char byte : bytes) out += kCp437[byte];
  return out;
}

ScreenImage RenderStream(std::string_view cp437_bytes) {
  VtScreen vt;
  vt.Feed(Cp437ToUtf8(cp437_bytes));
  // The stream is complete here, so an escape cut off at its end goes to libvterm instead of
  // staying held.
  vt.Finish();
  return vt.Image();
}

// ---------------------------------------------------------- ScreenImage

const Cell& ScreenImage::At(int column, int row) const {
  // The return type is a reference, so the off-screen cell has to outlive the call. Its empty text
  // and colours of -1 differ from those of a blank cell.
  static const Cell kOutside = {"", -1, -1, false, false};
  if (column < 1 || column > kColumns || row < 1 || row > kRows) {
    ADD_FAILURE() << "cell (" << column << ", " << row << ") is off screen";
    return kOutside;
  }
  return cells[row - 1][column - 1];
}

std::string ScreenImage::Text(int column, int row, int count) const {
  std::string text;
  // Each cell off the screen records its own failure and adds no text, so a count running past
  // column 80 gives a shorter string.
  for (int i = 0; i < count; ++i) text += At(column + i, row).text;
  return text;
}

std::string ScreenImage::Row(int row) const {
  std::string text = Text(1, row, kColumns);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased and the result is "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::optional<ScreenImage::Position> ScreenImage::Find(
    std::string_view utf8) const {
  // An empty text counts as found at the top left corner.
  if (utf8.empty()) return Position{1, 1};
  for (int row = 1; row <= kRows; ++row) {
    std::string text;
    std::vector<size_t> starts;  // byte offset of each column's glyph
    for (int column = 1; column <= kColumns; ++column) {
      // Glyphs differ in length, so byte offsets have to be mapped back to columns. In a row
      // starting "│ OK" the bar takes 3 bytes, the starts are 0, 3, 4, 5, and "OK" found at byte 4
      // is column 3.
      starts.push_back(text.size());
      text += cells[row - 1][column - 1].text;
    }
    // Rows are searched from the top, each on its own, so text that wraps to the next row is not
    // found. A match that begins inside a cell's text is passed over and the search goes on one
    // byte later.
    for (size_t at = text.find(utf8); at != std::string::npos;
         at = text.find(utf8, at + 1)) {
      for (size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] == at) return Position{static_cast<int>(i) + 1, row};
      }
    }
  }
  return std::nullopt;
}

std::string ScreenImage::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) {
    char number[8];
    snprintf(number, sizeof number, "%2d|", row);
    dump += number + Row(row) + "\n";
  }
  dump += "cursor at column " + std::to_string(cursor_column) + ", row " +
          std::to_string(cursor_row) +
          (cursor_visible ? " (visible)\n" : " (hidden)\n");
  return dump;
}

// ---------------------------------------------------------------- Files

std::string ReadFileBytes(const std::string& path) {
  std::optional<std::string> bytes = ReadBytes(path);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << path << ": " << strerror(errno);
    return {};
  }
  return *bytes;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link whose target is gone still exists here.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ChangedPaths(const Tree& before, const Tree& after) {
  std::vector<std::string> changed;
  for (const auto& [path, entry] : before) {
    auto it = after.find(path);
    if (it == after.end() || !(it->second == entry)) changed.push_back(path);
  }
  for (const auto& [path, entry] : after) {
    // A path in both trees was already judged above, so only created ones are added here; the sort
    // puts them in their place among the others.
    if (!before.contains(path)) changed.push_back(path);
  }
  std::sort(changed.begin(), changed.end());
  return changed;
}

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it fails,
  // path_ stays empty and the destructor removes nothing.
  char name[] = "/tmp/natalbox-e2e-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << strerror(errno);
    return;
  }
  path_ = name;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // Directories the test made read-only would stop the removal.
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // The iterator descends only on the next increment, so a directory opened up here can be read
    // by then. Links are left out because chmod follows them and would change a directory outside
    // this tree.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      chmod(it->path().c_str(), 0755);
    }
  }
  chmod(path_.c_str(), 0755);
  fs::remove_all(path_, error);
}

std::string TempDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::WriteFile(std::string_view relative, std::string_view bytes,
                        mode_t mode) const {
  std::string path = Path(relative);
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  ASSERT_FALSE(error) << "cannot make the directories of " << path;
  // The file starts as 0600 and gets its mode at the end, so even a mode without write permission
  // can be asked for. The final chmod also ignores the umask, which a mode given to open would
  // not.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << "cannot create " << path << ": " << strerror(errno);
  size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. The check
  // after it catches an error that ended the loop early.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  close(fd);
  ASSERT_EQ(done, bytes.size()) << "short write to " << path;
  SetMode(relative, mode);
}

void TempDir::MakeDir(std::string_view relative, mode_t mode) const {
  std::string path = Path(relative);
  std::error_code error;
  fs::create_directories(path, error);
  ASSERT_FALSE(error) << "cannot make " << path;
  // Only the last directory gets the mode; parents made on the way keep the default one.
  SetMode(relative, mode);
}

void TempDir::SetMode(std::string_view relative, mode_t mode) const {
  std::string path = Path(relative);
  ASSERT_EQ(chmod(path.c_str(), mode), 0)
      << "chmod " << path << ": " << strerror(errno);
}

std::string TempDir::ReadFile(std::string_view relative) const {
  return ReadFileBytes(Path(relative));
}

bool TempDir::Exists(std::string_view relative) const {
  return PathExists(Path(relative));
}

Tree TempDir::Snapshot() const {
  Tree tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string path = it->path().string();
    struct stat st;
    // An entry that is gone again by now, or cannot be examined, is left out of the tree without a
    // failure.
    if (lstat(path.c_str(), &st) != 0) continue;
    TreeEntry entry{'?', static_cast<mode_t>(st.st_mode & 07777), {}};
    if (S_ISREG(st.st_mode)) {
      entry.kind = 'f';
      // A file that cannot be read still gets an entry, with a marker as its content. Two
      // snapshots that both fail to read it therefore agree on its bytes.
      entry.bytes = ReadBytes(path).value_or("<unreadable>");
    } else if (S_ISDIR(st.st_mode)) {
      entry.kind = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = 'l';
      entry.bytes = fs::read_symlink(path, error).string();
    }
    tree[it->path().lexically_relative(path_).string()] = entry;
  }
  EXPECT_FALSE(error) << "cannot walk " << path_ << ": " << error.message();
  return tree;
}

void TempDir::GiveToRunUser() const {
  // Only root may give files away; for any other user the tests and the program already share one
  // user. Call this after laying out the files, since those made later keep their creator as
  // owner.
  if (geteuid() != 0) return;
  EXPECT_EQ(lchown(path_.c_str(), kRunUid, kRunGid), 0);
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(path_, error);
       !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    // lchown changes a link itself and not the file it points to.
    EXPECT_EQ(lchown(it->path().c_str(), kRunUid, kRunGid), 0)
        << it->path() << ": " << strerror(errno);
  }
}

// ------------------------------------------------------------ Running

namespace {

// argv and envp of one run, built before the fork.
struct Exec {
  std::vector<std::string> argv;
  std::vector<std::string> envp;

  // The pointers borrow the strings' own buffers, so the strings must stay alive and unchanged
  // until the exec. The null at the end is what execve takes as the end of the list.
  std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
  }
};

Exec BuildExec(const RunOptions& options) {
  Exec exec;
  // Switching users takes root, so without it as_user changes nothing here. The full line reads
  // setpriv, its options, env, the two assignments, the program and then its arguments.
  if (options.as_user && geteuid() == 0) {
    exec.argv = {kSetpriv, "--reuid=" + std::to_string(kRunUid),
                 "--regid=" + std::to_string(kRunGid), "--clear-groups"};
  }
  // env puts the preload on the program alone, after any user switch.
  exec.argv.insert(exec.argv.end(),
                   {kEnv, "LD_PRELOAD="s + kFakeTimeLibrary,
                    "FAKETIME=" + options.fake_time, NATALBOX_BINARY});
  exec.argv.insert(exec.argv.end(), options.args.begin(), options.args.end());
  // This is the whole environment of the run: nothing from the test process is inherited, so
  // locale and time zone are the same everywhere.
  exec.envp = {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "TZ=UTC"};
  return exec;
}

// In the child after the fork: the signal state of a fresh process, the
// directory, then the program. Only async-signal-safe calls.
[[noreturn]] void ExecChild(const RunOptions& options, std::vector<char*>& argv,
                            std::vector<char*>& envp) {
  // A blocked signal mask and ignored signals survive an exec. RunWithoutTerminal ignores SIGPIPE
  // in the test process, and without this reset the program would start with it ignored too.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  // The file is opened before the chdir, so a relative name is taken from the test's directory,
  // not from options.cwd. It replaces any stdout the caller set up before.
  if (!options.stdout_file.empty()) {
    int fd =
        open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    close(fd);
  }
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
  // execve returns only on failure. _exit then ends the child without running the test process's
  // exit handlers or flushing its copied buffers; the statuses 126 and 127 reach the test through
  // ShellStatus.
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

}  // namespace

std::string UserRunUnavailable() {
  // The check forks a process, so it runs once and its answer is kept for later calls. An empty
  // string means user runs are possible.
  static const std::string reason = []() -> std::string {
    if (geteuid() != 0) return "";  // the tests already run as one
    if (access(kSetpriv, X_OK) != 0) return "setpriv is not installed";
    // The binary's directories must be open to that user.
    pid_t pid = fork();
    if (pid == 0) {
      std::string uid = "--reuid=" + std::to_string(kRunUid);
      std::string gid = "--regid=" + std::to_string(kRunGid);
      // With sh -c the first word after the script is $0 and the next $1, so the shell, already
      // running as the other user, tests the binary for execution and the library for reading.
      execl(kSetpriv, kSetpriv, uid.c_str(), gid.c_str(), "--clear-groups",
            "/bin/sh", "-c", "test -x \"$0\" && test -r \"$1\"",
            NATALBOX_BINARY, kFakeTimeLibrary, static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return "cannot fork";
    if (ShellStatus(status) != 0) {
      return "uid " + std::to_string(kRunUid) + " cannot run " +
             NATALBOX_BINARY + " with libfaketime";
    }
    return "";
  }();
  return reason;
}

Terminal::Terminal(const RunOptions& options) : vt_(new VtScreen) {
  // exec owns the strings that argv and envp point into. All are built before the fork because
  // allocating memory in the child is not async-signal-safe.
  Exec exec = BuildExec(options);
  std::vector<char*> argv = exec.Pointers(exec.argv);
  std::vector<char*> envp = exec.Pointers(exec.envp);
  if (options.capture_stdout) {
    stdout_fd_ = memfd_create("natalbox-stdout", MFD_CLOEXEC);
    EXPECT_GE(stdout_fd_, 0) << "memfd_create: " << strerror(errno);
  }
  struct winsize size = {};
  // The size is set as the pty is made, so the program finds 80 by 25 from its first query on.
  size.ws_row = ScreenImage::kRows;
  size.ws_col = ScreenImage::kColumns;
  // forkpty gives the child its own session with the pty as controlling
  // terminal on stdin, stdout and stderr.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    // Only stdout moves to the memory file; stdin and stderr stay on the pty. The duplicate does
    // not carry the close-on-exec flag, so it survives the exec.
    if (stdout_fd_ >= 0) dup2(stdout_fd_, STDOUT_FILENO);
    ExecChild(options, argv, envp);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "forkpty: " << strerror(errno);
    // With no child there is nothing to wait for. Marking the run as ended keeps later calls from
    // sending signals to pid -1, which means every process the user may signal.
    exited_ = true;
    return;
  }
  // Pump reads until EAGAIN and Type drains output when a write would block; on a blocking
  // descriptor either could hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Answers to the program's queries (cursor position) go back as a real
  // terminal's would.
  vterm_output_set_callback(
      vt_->vt,
      [](const char* bytes, size_t len, void* user) {
        int fd = *static_cast<int*>(user);
        while (len > 0) {
          ssize_t n = write(fd, bytes, len);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return;
          bytes += n;
          len -= n;
        }
      },
      &master_);
}

Terminal::~Terminal() {
  // Once the child is reaped its pid may belong to another process, so only a run not yet reaped
  // is killed. The blocking Reap then leaves no zombie behind.
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (stdout_fd_ >= 0) close(stdout_fd_);
  delete vt_;
}

// Waits up to timeout_ms for output, then takes all that is there. Returns true only if bytes
// arrived; false can mean a timeout, a signal or the end of the pty.
bool Terminal::Pump(int timeout_ms) {
  if (master_eof_) {
    // poll would no longer wait on a closed pty, so the pause is slept here; otherwise the
    // callers' loops would spin until their deadline.
    if (timeout_ms > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    }
    return false;
  }
  pollfd fd = {master_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  bool got = false;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      // The raw bytes are kept beside the live screen so that ScreenAfter can replay any part of
      // them.
      output_.append(buf, n);
      vt_->Feed(std::string_view(buf, n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: the program and every process holding the pty are gone.
    if (n == 0 || (n < 0 && errno != EAGAIN)) master_eof_ = true;
    break;
  }
  return got;
}

void Terminal::Reap(bool block) {
  // A child can be waited for only once, so after that status_ holds the result. Without block, a
  // program still running makes waitpid return 0 and nothing changes.
  if (exited_) return;
  int status = 0;
  pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done == pid_) {
    exited_ = true;
    status_ = ShellStatus(status);
  }
}

void Terminal::Type(std::string_view bytes) {
  auto send = [this](std::string_view chunk) {
    while (!chunk.empty()) {
      ssize_t n = write(master_, chunk.data(), chunk.size());
      if (n > 0) {
        chunk.remove_prefix(n);
      } else if (n < 0 && errno == EAGAIN) {
        // Sleeping without reading could lock both sides up: the program may be stuck writing to a
        // full pty and so never read its input.
        Pump(10);  // the program is behind; let its output drain
      } else if (!(n < 0 && errno == EINTR)) {
        ADD_FAILURE() << "cannot type into the terminal: " << strerror(errno);
        return;
      }
    }
  };
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // An ESC that does not begin ESC [ or ESC O is sent last in its chunk and followed by a pause,
    // which keeps it apart from the next byte. For "ab" ESC "q" the loop sends "ab" ESC, waits,
    // and the "q" goes out after the loop. An arrow key such as ESC [ A is sent without a break.
    bool lone_esc =
        bytes[i] == '\x1b' &&
        (i + 1 == bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != 'O'));
    if (!lone_esc) continue;
    send(bytes.substr(start, i + 1 - start));
    start = i + 1;
    auto until = Clock::now() + std::chrono::milliseconds(kEscPauseMs);
    while (Clock::now() < until) Pump(MillisecondsLeft(until));
  }
  send(bytes.substr(start));
}

void Terminal::Interrupt() {
  if (!exited_) kill(pid_, SIGINT);
}

bool Terminal::WaitForText(std::string_view utf8, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The screen is checked before the reasons to give up, so text brought by the last Pump is
    // still found. An ended program is not enough to stop, since its last output may still lie in
    // the pty.
    if (vt_->Image().Contains(utf8)) return true;
    Reap(false);
    if ((exited_ && master_eof_) || Clock::now() >= deadline) break;
    Pump(std::min(20, MillisecondsLeft(deadline)));
  }
  ADD_FAILURE() << "\"" << utf8 << "\" did not appear"
                << (exited_ ? " (the program has ended)" : "") << "; screen:\n"
                << vt_->Image().Dump();
  return false;
}

bool Terminal::Settle(int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto last = Clock::now();
  for (;;) {
    // Each burst of output starts the quiet time anew. With quiet_ms 100 and the last output after
    // 60 ms, this returns at about 160 ms; with no output at all, after 100 ms.
    if (Pump(std::min(20, quiet_ms))) last = Clock::now();
    if (Clock::now() - last >= std::chrono::milliseconds(quiet_ms)) {
      return true;
    }
    if (Clock::now() >= deadline) break;
  }
  ADD_FAILURE() << "the output did not settle within " << timeout_ms
                << " ms; screen:\n"
                << vt_->Image().Dump();
  return false;
}

int Terminal::WaitExit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited_) {
    // Reading goes on during the wait, because a program blocked on a full pty would never come to
    // its end.
    Pump(20);
    Reap(false);
    if (!exited_ && Clock::now() >= deadline) {
      ADD_FAILURE() << "the program did not end within " << timeout_ms
                    << " ms; screen:\n"
                    << vt_->Image().Dump();
      kill(pid_, SIGKILL);
      Reap(true);
      // Reap has just stored 137 for the kill; this puts kNoExit over it, so a later call also
      // reports that the program did not end by itself.
      status_ = kNoExit;
      return kNoExit;
    }
  }
  // What it wrote last may still lie in the pty.
  auto drain_until = Clock::now() + std::chrono::seconds(2);
  while (!master_eof_ && Clock::now() < drain_until) Pump(50);
  return status_;
}

ScreenImage Terminal::Screen() {
  // A zero timeout takes only what has already arrived; use WaitForText or Settle first when the
  // program may still be drawing.
  Pump(0);
  return vt_->Image();
}

ScreenImage Terminal::ScreenAfter(size_t bytes) const {
  VtScreen vt;
  // Replays the first bytes of the raw output on a fresh screen and leaves the live one alone. A
  // count beyond the end means all of it, and an escape cut off at the end is not shown.
  vt.Feed(std::string_view(output_).substr(0, bytes));
  return vt.Image();
}

std::string Terminal::CapturedStdout() const {
  EXPECT_GE(stdout_fd_, 0) << "the run was not made with capture_stdout";
  return stdout_fd_ < 0 ? std::string() : ReadWholeFd(stdout_fd_);
}

// Given stdin bytes go through a pipe, where an empty string means end of file at once; nullopt
// gives /dev/null. Output goes to memory files instead of pipes, so the program cannot block on
// them and nobody has to read while it runs.
PlainRun RunWithoutTerminal(const RunOptions& options,
                            std::optional<std::string> stdin_bytes,
                            int timeout_ms) {
  PlainRun run;
  // A program that stops reading must not take the test down with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  Exec exec = BuildExec(options);
  std::vector<char*> argv = exec.Pointers(exec.argv);
  std::vector<char*> envp = exec.Pointers(exec.envp);
  int out = memfd_create("natalbox-stdout", MFD_CLOEXEC);
  int err = memfd_create("natalbox-stderr", MFD_CLOEXEC);
  int input[2] = {-1, -1};
  if (stdin_bytes) {
    if (pipe2(input, O_CLOEXEC) != 0) input[0] = input[1] = -1;
  } else {
    input[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  if (out < 0 || err < 0 || input[0] < 0) {
    ADD_FAILURE() << "cannot set up the run: " << strerror(errno);
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(input[0], STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    ExecChild(options, argv, envp);
  }
  // The parent must drop its copy of the read end, or a write after the program closed its stdin
  // would fill the pipe instead of failing with EPIPE.
  close(input[0]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << strerror(errno);
  } else {
    std::string_view pending = stdin_bytes ? *stdin_bytes : std::string_view();
    // A program that does not read must not block this loop, or the deadline below would never be
    // checked.
    if (input[1] >= 0) fcntl(input[1], F_SETFL, O_NONBLOCK);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
      if (input[1] >= 0) {
        ssize_t n = pending.empty()
                        ? 0
                        : write(input[1], pending.data(), pending.size());
        if (n > 0) pending.remove_prefix(n);
        // Closing the write end is what gives the program its end of file. EAGAIN and EINTR only
        // mean that the next round tries again.
        if (pending.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          close(input[1]);  // all typed, or the program closed its end
          input[1] = -1;
        }
      }
      pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        run.status = ShellStatus(status);
        break;
      }
      if (Clock::now() >= deadline) {
        ADD_FAILURE() << "the program did not end within " << timeout_ms
                      << " ms";
        // The status is left as constructed after a kill, but the output written until then is
        // still collected below.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // The pipe is still open here if the program ended before taking all its input, or if the fork
  // failed.
  if (input[1] >= 0) close(input[1]);
  run.out = ReadWholeFd(out);
  run.err = ReadWholeFd(err);
  close(out);
  close(err);
  return run;
}

}  // namespace e2e
