/*
 * Asks the file system about one path in two ways, keeping both answers, and trims a host path for
 * display.
 */
#include "program/setup_lookup.h"

namespace setup_check {

Lookup Look(FileSystem& fs, std::string_view path) {
  Lookup lookup;
  lookup.search = fs.Exists(path);
  lookup.code = fs.Inspect(path, &lookup.info);
  return lookup;
}

std::string_view HostPath(const Lookup& lookup) {
  std::string_view text = lookup.info.host_path;
  if (text == "/.") text = "/";
  // "/srv/." becomes "/srv"; "/." was made "/" above, as cutting it here would leave nothing.
  if (text.ends_with("/.") && text.size() > 2) text.remove_suffix(2);
  return text;
}

}  // namespace setup_check
