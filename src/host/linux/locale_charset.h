#ifndef NATALBOX_HOST_LINUX_LOCALE_CHARSET_H_
#define NATALBOX_HOST_LINUX_LOCALE_CHARSET_H_

#include <optional>
#include <string_view>

#include "host/shared/charset.h"

// The set a locale's name gives, as tmux and less read it: the codeset after
// the dot (UTF-8, utf8, CP437, IBM437, letter case and - or _ aside), ASCII
// for any other codeset and for the C locale (an empty name, "C", "POSIX").
// Empty when the name carries no codeset and only the locale itself tells.
std::optional<Charset> CharsetOfLocaleName(std::string_view name);

// The character set of the locale that LC_ALL, LC_CTYPE and LANG choose,
// the first of them set and not empty deciding. The locale is looked up
// only where its name does not tell; ASCII when it is not there.
Charset LocaleCharset();

#endif  // NATALBOX_HOST_LINUX_LOCALE_CHARSET_H_
