#ifndef NATALBOX_HOST_WIN_WIDE_PATH_H_
#define NATALBOX_HOST_WIN_WIDE_PATH_H_

#include <cstddef>
#include <string_view>

// A DOS path's CP437 bytes as the system's characters: ASCII as it is,
// every other byte its glyph. Room for the path's size and a NUL.
void DosToWide(std::string_view dos_path, wchar_t* out);

constexpr size_t kLongPrefixLength = 8;  // \\?\UNC\ .

// A full path as it is, or, where it or a temporary file's name beside it
// passes the classic limit of 260 characters, with the prefix that lifts
// the limit (\\?\C:\..., \\?\UNC\server\...). Rewrites `path` in place,
// which has room for kLongPrefixLength more characters.
void LiftPathLimit(wchar_t* path);

#endif  // NATALBOX_HOST_WIN_WIDE_PATH_H_
