#include "host/linux/locale_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace {

// A codeset name as glibc compares them: lower case, letters and digits.
bool CodesetIs(std::string_view codeset, std::string_view normal) {
  size_t at = 0;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (at == normal.size() || lower != normal[at]) return false;
    ++at;
  }
  return at == normal.size();
}

Charset CharsetOfCodeset(std::string_view codeset) {
  if (CodesetIs(codeset, "utf8")) return Charset::kUtf8;
  if (CodesetIs(codeset, "cp437") || CodesetIs(codeset, "ibm437")) {
    return Charset::kCp437;
  }
  return Charset::kAscii;
}

}  // namespace

std::optional<Charset> CharsetOfLocaleName(std::string_view name) {
  // The C locale is glibc's own, ASCII.
  if (name.empty() || name == "C" || name == "POSIX") return Charset::kAscii;
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // language_territory.codeset@modifier
  std::string_view codeset = name;
  codeset.remove_prefix(dot + 1);
  const size_t modifier = codeset.find('@');
  if (modifier != std::string_view::npos) {
    codeset.remove_suffix(codeset.size() - modifier);
  }
  return CharsetOfCodeset(codeset);
}

// Read without setlocale, which would also change how the program folds
// letter case in file names.
Charset LocaleCharset() {
  const char* name = std::getenv("LC_ALL");
  if (name == nullptr || *name == '\0') name = std::getenv("LC_CTYPE");
  if (name == nullptr || *name == '\0') name = std::getenv("LANG");
  // Looking a locale up costs more than the rest of a run's start: glibc
  // reads its list of locale aliases.
  if (const std::optional<Charset> named =
          CharsetOfLocaleName(name != nullptr ? name : "")) {
    return *named;
  }
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (locale == locale_t{}) return Charset::kAscii;  // as the C locale
  const Charset charset = CharsetOfCodeset(nl_langinfo_l(CODESET, locale));
  freelocale(locale);
  return charset;
}
