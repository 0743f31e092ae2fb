/*
 * Checks how a locale becomes a Charset, first from a name alone, then from the environment. The
 * first test passes names straight to CharsetOfLocaleName. The second has SetLocale write LC_ALL,
 * LC_CTYPE and LANG before it calls LocaleCharset. Each case sets or unsets all three, so none
 * depends on the case before it.
 */
#include "host/linux/locale_charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

namespace {

constexpr std::optional<Charset> kLookUp = std::nullopt;
constexpr Charset kUtf8 = Charset::kUtf8;
constexpr Charset kCp437 = Charset::kCp437;
constexpr Charset kAscii = Charset::kAscii;

// The hyphen of "ibm-437" is skipped, so it matches ibm437, while "UTF-8x" has an x left over once
// utf8 is used up and falls to ASCII. "en_US." has a codeset, though an empty one, so it is not
// looked up. "c" is, because the C locale's name is compared with its case.
TEST(CharsetTest, TheLocalesNameTellsWhereItCarriesACodeset) {
  const struct {
    const char* name;
    std::optional<Charset> charset;
  } cases[] = {
      {"", kAscii},
      {"C", kAscii},
      {"POSIX", kAscii},
      {"C.UTF-8", kUtf8},
      {"C.utf8", kUtf8},
      {"en_US.UTF-8", kUtf8},
      {"de_DE.utf8", kUtf8},
      {"en_US.Utf_8", kUtf8},
      {"xx.CP437", kCp437},
      {"xx.cp437", kCp437},
      {"en_US.IBM437", kCp437},
      {"en_US.ibm-437", kCp437},
      {"en_US.ISO-8859-1", kAscii},
      {"ru_RU.KOI8-R", kAscii},
      {"en_US.UTF-16", kAscii},
      {"en_US.UTF-8x", kAscii},
      {"en_US.", kAscii},
      // A modifier follows the codeset.
      {"de_DE.UTF-8@euro", kUtf8},
      {"sr_RS.IBM437@latin", kCp437},
      {"de_DE.ISO-8859-15@euro", kAscii},
      // No codeset: only the locale itself tells.
      {"en_US", kLookUp},
      {"de_DE@euro", kLookUp},
      {"c", kLookUp},
      {"utf8", kLookUp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetOfLocaleName(c.name), c.charset) << '"' << c.name << '"';
  }
}

// Sets the three variables for one case; nullptr unsets one.
void SetLocale(const char* lc_all, const char* lc_ctype, const char* lang) {
  const struct {
    const char* variable;
    const char* value;
  } settings[] = {{"LC_ALL", lc_all}, {"LC_CTYPE", lc_ctype}, {"LANG", lang}};
  for (const auto& s : settings) {
    if (s.value == nullptr) {
      unsetenv(s.variable);
    } else {
      // The 1 replaces a value already there; with 0 the setting of an earlier case would stay.
      setenv(s.variable, s.value, 1);
    }
  }
}

// An empty variable is passed over like an unset one, but a locale that cannot be found is not:
// "xx_YY" in LC_ALL gives ASCII, although LANG names UTF-8.
TEST(CharsetTest, TheFirstVariableSetAndNotEmptyDecides) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Charset charset;
  } cases[] = {
      {nullptr, nullptr, nullptr, kAscii},
      {"xx.CP437", "en_US.UTF-8", "en_US.UTF-8", kCp437},
      {"", "xx.CP437", "en_US.UTF-8", kCp437},
      {nullptr, "xx.CP437", "en_US.UTF-8", kCp437},
      {"", "", "xx.CP437", kCp437},
      {nullptr, nullptr, "xx.UTF-8", kUtf8},
      {"C", "xx.UTF-8", "xx.UTF-8", kAscii},
      {"", "POSIX", "xx.UTF-8", kAscii},
      // Named, so not looked up: no such locale is installed here.
      {"xx_YY.UTF-8", nullptr, nullptr, kUtf8},
      // Looked up and not found: as the C locale.
      {"xx_YY", nullptr, "xx.UTF-8", kAscii},
  };
  for (const auto& c : cases) {
    SetLocale(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(LocaleCharset(), c.charset)
        << (c.lc_all ? c.lc_all : "unset") << ", "
        << (c.lc_ctype ? c.lc_ctype : "unset") << ", "
        << (c.lang ? c.lang : "unset");
  }
}

}  // namespace
