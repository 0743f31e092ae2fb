/*
 * Turns a byte stream into a grid of cells that stands for the screen. Play splits the bytes into
 * glyphs, control bytes and escape sequences; Put and LineFeed draw and move the cursor, and
 * Control applies one whole sequence. Rows and columns count from 1, the vectors from 0. What the
 * model doesn't know or finds misplaced is added to faults, and playing goes on.
 */
#ifndef NATALBOX_TESTING_TINY_TERM_H_
#define NATALBOX_TESTING_TINY_TERM_H_

// A small model of a terminal that plays back what the program wrote, so
// that tests see the screen a user sees, whatever the frames looked like.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Plays back cursor addressing, erase, SGR, mode switches and UTF-8 glyphs,
// and notes anything that would draw out of place.
struct TinyTerm {
  int columns, rows;
  std::vector<std::vector<uint32_t>> glyphs;
  std::vector<std::vector<std::string>> sgr;  // the SGR a cell was drawn in
  int column = 1, row = 1;
  bool autowrap = true;
  // Set once the last column is filled with autowrap on: the cursor stays there, and only the next
  // glyph moves it to a new line.
  bool pending_wrap = false;
  bool cursor_visible = true;
  int bells = 0;
  int scrolls = 0;
  std::vector<std::string> faults;
  std::string current_sgr = "0";

  TinyTerm(int c, int r)
      : columns(c),
        rows(r),
        glyphs(r, std::vector<uint32_t>(c, ' ')),
        sgr(r, std::vector<std::string>(c, "0")) {}

  std::string Row(int r) const {
    std::string out;
    for (uint32_t g : glyphs[r - 1]) {
      out += g < 0x80 ? static_cast<char>(g) : '?';
    }
    return out;
  }

  void Put(uint32_t glyph) {
    if (pending_wrap) {
      pending_wrap = false;
      column = 1;
      LineFeed();
    }
    if (column == columns && autowrap) {
      // Some terminals wrap, and on the last row scroll, right away.
      faults.push_back("last column written with autowrap on");
    }
    glyphs[row - 1][column - 1] = glyph;
    sgr[row - 1][column - 1] = current_sgr;
    if (column < columns) {
      ++column;
    } else if (autowrap) {
      pending_wrap = true;
    }
  }
  void LineFeed() {
    if (row < rows) {
      ++row;
    } else {
      // On the last row only the count goes up; the glyphs stay where they are.
      ++scrolls;
    }
  }

  void Play(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const uint8_t b = bytes[i];
      if (b == 27 && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) {
          ++j;
        }
        // A sequence cut off by the end of the bytes is dropped, not kept for the next call.
        if (j == bytes.size()) return;
        Control(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == 7) {
        ++bells;
        ++i;
      } else if (b == '\r') {
        column = 1;
        pending_wrap = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else if (b < 32) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // The mask drops the lead byte's length bits: for E2 95 90 the length is 3, E2 & 0F gives
        // 2, and the next two bytes make it 2550 hex.
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
          code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        Put(code);
        i += length;
      }
    }
  }

  void Control(const std::string& params, char final) {
    std::vector<int> n;
    int value = 0;
    bool any = false;
    for (char c : params) {
      if (c == ';') {
        n.push_back(any ? value : 0);
        value = 0;
        any = false;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any = true;
      }
    }
    // Pushed even without digits, so n[0] exists for every sequence: "12;40" gives 12 and 40,
    // empty params a single 0.
    n.push_back(any ? value : 0);
    pending_wrap = false;
    if (final == 'H') {
      row = n[0] == 0 ? 1 : n[0];
      column = n.size() < 2 || n[1] == 0 ? 1 : n[1];
      if (row > rows || column > columns) {
        faults.push_back("cursor to " + params);
      }
      // Clamped after the fault is noted, to keep Put's indexes inside the grid: column 81 of 80
      // becomes 80.
      row = std::min(row, rows);
      column = std::min(column, columns);
    } else if (final == 'J' && n[0] == 2) {
      for (auto& r : glyphs) std::fill(r.begin(), r.end(), ' ');
    } else if (final == 'm') {
      // Replaces the whole string, with no merging: "1" after "0;31" leaves "1".
      current_sgr = params;
    } else if ((final == 'h' || final == 'l') && params == "?7") {
      autowrap = final == 'h';
    } else if ((final == 'h' || final == 'l') && params == "?25") {
      cursor_visible = final == 'h';
    } else {
      faults.push_back("sequence " + params + final);
    }
  }
};

#endif  // NATALBOX_TESTING_TINY_TERM_H_
