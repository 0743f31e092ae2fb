#include "host/win/wide_path.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "host/shared/cp437.h"

void DosToWide(std::string_view dos_path, wchar_t* out) {
  size_t n = 0;
  for (char c : dos_path) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // A control byte is no glyph in a name: it stays itself and the system
    // refuses it.
    out[n++] = byte < 0x80 ? byte : Cp437ToUnicode(byte);
  }
  out[n] = L'\0';
}

void LiftPathLimit(wchar_t* path) {
  // The longest temporary name beside a file, ".natalbox-" and two counts,
  // less the shortest name it stands beside.
  constexpr size_t kTempRoom = 12;
  constexpr size_t kClassicLimit = 260;
  const size_t length = wcslen(path);
  if (length + kTempRoom < kClassicLimit) return;
  if (wcsncmp(path, L"\\\\?\\", 4) == 0 || wcsncmp(path, L"\\\\.\\", 4) == 0)
    return;  // a path of the system's own forms, as asked
  const bool unc = path[0] == L'\\' && path[1] == L'\\';
  const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  const size_t prefix_length = wcslen(prefix);
  const size_t skip = unc ? 1 : 0;  // the first of UNC's two backslashes
  memmove(path + prefix_length, path + skip,
          (length + 1 - skip) * sizeof(wchar_t));
  memcpy(path, prefix, prefix_length * sizeof(wchar_t));
}
