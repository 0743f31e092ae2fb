#include "support/dos_path.h"

#include "support/runtime_error.h"

bool FileExists(FileSystem& fs, const Str255& path, uint16_t site) {
  const int code = fs.Exists(path.view());
  if (code == dos::kFileNotFound) return false;
  CheckDos(code, site, op::kSearch);
  return true;
}

bool Joinable(const Str255& dir, std::string_view name) {
  // The host's names end at a byte 0, so the file named would be another.
  return dir.size() + name.size() <= static_cast<size_t>(Str255::kCapacity) &&
         dir.view().find('\0') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

Str255 JoinPath(const Str255& dir, std::string_view name, uint16_t site) {
  if (!Joinable(dir, name)) AbortWithError(dos::kPathNotFound, site, op::kOpen);
  return dir + name;
}
