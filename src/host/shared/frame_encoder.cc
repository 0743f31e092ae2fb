/*
 * Copies a frame encoded at build time when it fits exactly and otherwise encodes one, leaving
 * `shown` ready for the next frame's comparison either way.
 */
#include "host/shared/frame_encoder.h"

#include <algorithm>
#include <cstring>

namespace {

using frame_encoder_internal::Out;
using frame_encoder_internal::Put;
using frame_encoder_internal::PutCursor;

// What EncodeFrame reads of a screen.
bool SameFrame(const Screen& a, const Screen& b) {
  // The current colour is left out, as it changes no byte sent.
  return std::memcmp(a.chars, b.chars, sizeof a.chars) == 0 &&
         std::memcmp(a.attrs, b.attrs, sizeof a.attrs) == 0 &&
         a.column == b.column && a.row == b.row &&
         a.cursor_visible == b.cursor_visible;
}

}  // namespace

int EncodeFrame(FrameEncoder& encoder, const Screen& screen, int columns,
                int rows, const PreparedFrame& prepared, char* bytes) {
  Shown& shown = encoder.shown;
  // The prepared bytes erase and redraw 80 by 25 cells, so they cannot stand in for a partial
  // update.
  if (!frame_encoder_internal::WholeFrame(shown, columns, rows) ||
      columns != kScreenColumns || rows != kScreenRows ||
      !SameFrame(screen, *prepared.screen)) {
    return EncodeFrame(encoder, screen, columns, rows, bytes);
  }
  // For kCp437 with a colour erase this is frame 3, from ends[2] up to ends[3].
  const std::string_view frame =
      PreparedBytes(prepared, encoder.charset, encoder.erases_in_colour);
  std::memcpy(bytes, frame.data(), frame.size());
  shown.valid = true;
  shown.columns = columns;
  shown.rows = rows;
  std::memcpy(shown.chars, screen.chars, sizeof shown.chars);
  std::memcpy(shown.attrs, screen.attrs, sizeof shown.attrs);
  shown.cursor_column = screen.column;
  shown.cursor_row = screen.row;
  shown.cursor_visible = screen.cursor_visible;
  return static_cast<int>(frame.size());
}

int EncodeRestore(const Shown& shown, char* bytes) {
  Out out = {bytes, 0};
  // A frame cut off while drawing leaves autowrap off and a colour set.
  Put(out, "\x1b[?7h\x1b[0m\x1b[?25h");
  PutCursor(out, shown.cursor_column, shown.cursor_row);
  return out.length;
}
