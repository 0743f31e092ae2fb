/*
 * Runs terminal output through libvterm and copies the resulting screen into a plain ScreenImage.
 * Feed rewrites the save and restore sequences and writes the result to the terminal; libvterm
 * calls back into State, which counts bells and pushed rows, tracks cursor visibility and forwards
 * replies. Image joins these with the cells and the cursor position. Finish has to follow the last
 * Feed for a trailing partial escape to reach the terminal. ScreenImage's lookups work on the copy
 * and need no terminal.
 */
#include "vt_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "testing/cp437.h"

namespace e2e {
namespace {

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+2588, for example, becomes E2 96 88: the top 4 bits, then two groups of 6.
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
    std::string in = held_ + std::string(chunk);
    held_.clear();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] == '\x1b') {
        // This test has to come first: past it, in[i + 1] exists, and in[i + 2] too if a [
        // follows, so the reads below stay in range. After a chunk ending in ESC [, a next chunk
        // "s" completes the held bytes to ESC 7.
        if (i + 1 == in.size() || (in[i + 1] == '[' && i + 2 == in.size())) {
          held_ = in.substr(i);
          break;
        }
        if (in[i + 1] == '[' && (in[i + 2] == 's' || in[i + 2] == 'u')) {
          // The literals are split because a hex escape takes in every hex digit after it, so the
          // 7 or 8 would become part of it. Forms with parameters, such as ESC [ 1 s, pass
          // unchanged.
          out += in[i + 2] == 's' ? "\x1b"
                                    "7"
                                  : "\x1b"
                                    "8";
          i += 2;
          continue;
        }
      }
      out += in[i];
    }
    return out;
  }
  // Empties held_ as well, so a second call returns nothing.
  std::string Flush() { return std::exchange(held_, {}); }

 private:
  std::string held_;
};

// PC colour numbers of libvterm's ANSI palette order 0 to 7.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// libvterm and what its screen layer reports besides cells.
struct VtScreen::State {
  VTerm* vt;
  VTermScreen* screen;
  VTermState* state;
  SaveRestoreRewriter rewriter;
  std::function<void(std::string_view)> answer;
  bool cursor_visible = true;
  int lines_pushed = 0;
  int bells = 0;

  static int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<State*>(user)->cursor_visible = value->boolean;
    }
    return 1;
  }
  static int OnBell(void* user) {
    ++static_cast<State*>(user)->bells;
    return 1;
  }
  static int OnPushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<State*>(user)->lines_pushed;
    return 1;
  }
  static void OnOutput(const char* bytes, size_t len, void* user) {
    State* self = static_cast<State*>(user);
    if (self->answer) self->answer(std::string_view(bytes, len));
  }

  void Write(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
  }

  // PC number of a colour; `foreground` tells which default applies.
  int PcColour(VTermColor colour, bool foreground, bool bold) const {
    // The default foreground has no palette index for bold to raise, so the bright value is chosen
    // here.
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return bold ? 15 : 7;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
      int idx = colour.indexed.idx;
      // The table swaps the red and blue bits, and bit 8 for brightness is carried over: index 12
      // gives 1 + 8 = 9.
      return kAnsiToPc[idx & 7] + (idx & 8);
    }
    // A colour given as RGB or from the 256 palette: match the 16.
    vterm_state_convert_color_to_rgb(state, &colour);
    // Both sides are compared as RGB and must match exactly; the lowest index wins, and a colour
    // equal to none of the 16 gives -1.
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
};

VtScreen::VtScreen(std::function<void(std::string_view)> answer)
    : state_(new State) {
  State& s = *state_;
  s.answer = std::move(answer);
  s.vt = vterm_new(ScreenImage::kRows, ScreenImage::kColumns);
  vterm_set_utf8(s.vt, 1);
  s.screen = vterm_obtain_screen(s.vt);
  s.state = vterm_obtain_state(s.vt);
  // Static because libvterm keeps a pointer to this table and does not copy it.
  static const VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &State::OnTermProp,
      .bell = &State::OnBell,
      .resize = nullptr,
      .sb_pushline = &State::OnPushLine,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(s.screen, &kCallbacks, &s);
  vterm_output_set_callback(s.vt, &State::OnOutput, &s);
  // The callbacks are in place before the reset, so the properties it sets are reported to State.
  vterm_screen_reset(s.screen, 1);
  // Bold with a colour reads as the bright colour, as on a PC screen.
  vterm_state_set_bold_highbright(s.state, 1);
}

// Also frees the screen and state layers, which belong to vt. state_ is destroyed after this body,
// so the callbacks' user pointer stays valid throughout.
VtScreen::~VtScreen() { vterm_free(state_->vt); }

void VtScreen::Feed(std::string_view bytes) {
  state_->Write(state_->rewriter.Rewrite(bytes));
}

void VtScreen::Finish() { state_->Write(state_->rewriter.Flush()); }

ScreenImage VtScreen::Image() const {
  const State& s = *state_;
  ScreenImage image;
  for (int row = 0; row < ScreenImage::kRows; ++row) {
    for (int col = 0; col < ScreenImage::kColumns; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(s.screen, VTermPos{row, col}, &cell);
      Cell& out = image.cells[row][col];
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        AppendUtf8(out.text, cell.chars[i]);
      }
      if (cell.chars[0] == 0) out.text = " ";
      out.bold = cell.attrs.bold;
      out.blink = cell.attrs.blink;
      out.fg = s.PcColour(cell.fg, true, cell.attrs.bold);
      out.bg = s.PcColour(cell.bg, false, false);
      // Swapped after the mapping, so bold reverse text in default colours reads as 0 on 15.
      if (cell.attrs.reverse) std::swap(out.fg, out.bg);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(s.state, &cursor);
  image.cursor_column = cursor.col + 1;
  image.cursor_row = cursor.row + 1;
  image.cursor_visible = s.cursor_visible;
  image.lines_scrolled = s.lines_pushed;
  image.bells = s.bells;
  return image;
}

ScreenImage RenderStream(std::string_view cp437_bytes) {
  VtScreen vt;
  vt.Feed(Cp437ToUtf8(cp437_bytes));
  vt.Finish();
  return vt.Image();
}

// ---------------------------------------------------------- ScreenImage

const Cell& ScreenImage::At(int column, int row) const {
  // Static because At returns a reference. ADD_FAILURE does not stop the test, so the caller goes
  // on with this cell, whose empty text adds nothing in Text.
  static const Cell kOutside = {"", -1, -1, false, false};
  if (column < 1 || column > kColumns || row < 1 || row > kRows) {
    ADD_FAILURE() << "cell (" << column << ", " << row << ") is off screen";
    return kOutside;
  }
  return cells[row - 1][column - 1];
}

std::string ScreenImage::Text(int column, int row, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) text += At(column + i, row).text;
  return text;
}

std::string ScreenImage::Row(int row) const {
  std::string text = Text(1, row, kColumns);
  // In an all-blank row the search returns npos, and adding 1 wraps it to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::optional<ScreenImage::Position> ScreenImage::Find(
    std::string_view utf8) const {
  if (utf8.empty()) return Position{1, 1};
  for (int row = 1; row <= kRows; ++row) {
    std::string text;
    std::vector<size_t> starts;  // byte offset of each column's glyph
    for (int column = 1; column <= kColumns; ++column) {
      starts.push_back(text.size());
      text += cells[row - 1][column - 1].text;
    }
    // Matches are byte offsets, while columns are counted in glyphs of one or more bytes. In "█─B"
    // the columns start at bytes 0, 3 and 6, so "─B" at byte 3 is column 2. A match that starts
    // inside a cell's text is passed over and the search goes on one byte later.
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

}  // namespace e2e
