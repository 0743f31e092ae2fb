#ifndef NATALBOX_SUPPORT_DOS_PATH_H_
#define NATALBOX_SUPPORT_DOS_PATH_H_

#include <cstdint>
#include <string_view>

#include "base/str255.h"
#include "host/file_system.h"

// A directory's own "." entry, joined to its path: a search finds it only
// when the path names a directory.
constexpr std::string_view kDirectoryItself = "\\.";

// A search that fails for any reason but the name's absence ends the run
// with its code, reported at `site`.
bool FileExists(FileSystem& fs, const Str255& path, uint16_t site);
// Whether `dir` + `name` names a file JoinPath would give: it fits a Str255
// and holds no byte 0.
bool Joinable(const Str255& dir, std::string_view name);
// `dir` + `name`; a whole that does not fit a Str255, or that holds a byte
// 0, ends the run with code 3 at `site`: a cut name could reach another file.
Str255 JoinPath(const Str255& dir, std::string_view name, uint16_t site);

#endif  // NATALBOX_SUPPORT_DOS_PATH_H_
