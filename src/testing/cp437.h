#ifndef NATALBOX_TESTING_CP437_H_
#define NATALBOX_TESTING_CP437_H_

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

// Each CP437 byte's glyph as UTF-8, taken from glibc's iconv rather than
// from the program's own table, so that a test does not check the program
// against itself. Bytes 0 to 31 stay controls, so that a terminal acts on
// them; 127, which iconv keeps as the control DEL, is the PC's glyph.
inline const std::array<std::string, 256>& Cp437Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    iconv_t decoder = iconv_open("UTF-8", "IBM437");
    if (decoder == reinterpret_cast<iconv_t>(-1)) {
      ADD_FAILURE() << "iconv knows no IBM437: " << strerror(errno);
      return table;
    }
    for (int byte = 0; byte < 256; ++byte) {
      char in = static_cast<char>(byte);
      char out[4];
      char* in_at = &in;
      char* out_at = out;
      size_t in_left = 1;
      size_t out_left = sizeof out;
      if (iconv(decoder, &in_at, &in_left, &out_at, &out_left) ==
          static_cast<size_t>(-1)) {
        ADD_FAILURE() << "iconv cannot decode CP437 byte " << byte << ": "
                      << strerror(errno);
      }
      table[byte].assign(out, out_at - out);
    }
    iconv_close(decoder);
    table[0x7F] = "⌂";
    return table;
  }();
  return glyphs;
}

inline std::string Cp437ToUtf8(std::string_view bytes) {
  std::string utf8;
  for (unsigned char byte : bytes) utf8 += Cp437Glyphs()[byte];
  return utf8;
}

// The CP437 bytes of a UTF-8 text; a glyph CP437 lacks fails the test.
inline std::string Utf8ToCp437(std::string_view utf8) {
  std::string bytes;
  while (!utf8.empty()) {
    if (static_cast<unsigned char>(utf8[0]) < 0x80) {
      bytes += utf8[0];
      utf8.remove_prefix(1);
      continue;
    }
    int found = -1;
    for (int byte = 0x7F; byte < 256 && found < 0; ++byte) {
      const std::string& glyph = Cp437Glyphs()[byte];
      if (!glyph.empty() && utf8.starts_with(glyph)) found = byte;
    }
    if (found < 0) {
      ADD_FAILURE() << "no CP437 byte for " << utf8;
      return bytes;
    }
    bytes += static_cast<char>(found);
    utf8.remove_prefix(Cp437Glyphs()[found].size());
  }
  return bytes;
}

#endif  // NATALBOX_TESTING_CP437_H_
