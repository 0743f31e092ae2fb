/*
 * Checks the path length at which LiftPathLimit adds its prefix, and DosToWide's byte mapping.
 */
#include "host/win/wide_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Lifted(const std::wstring& path) {
  // Far larger than the paths below, as the prefix grows them in place.
  wchar_t buffer[1024];
  path.copy(buffer, path.size());
  buffer[path.size()] = L'\0';
  LiftPathLimit(buffer);
  return buffer;
}

TEST(LiftPathLimitTest, OnlyAPathNearTheLimitTakesThePrefix) {
  const std::wstring dir = L"C:\\" + std::wstring(236, L'D');  // 239 long
  EXPECT_EQ(Lifted(L"C:\\SF\\NODE1\\DOOR.SYS"), L"C:\\SF\\NODE1\\DOOR.SYS");
  // 247 and the 12 kept for a temporary name make 259, under 260; one character more reaches it.
  EXPECT_EQ(Lifted(dir + L"\\1234567"), dir + L"\\1234567");  // 247 long
  EXPECT_EQ(Lifted(dir + L"\\12345678"), L"\\\\?\\" + dir + L"\\12345678");
  EXPECT_EQ(Lifted(L"\\\\SERVER\\SHARE\\" + std::wstring(240, L'N')),
            L"\\\\?\\UNC\\SERVER\\SHARE\\" + std::wstring(240, L'N'));
  // Long enough to be lifted, so only its existing prefix stops that.
  const std::wstring asked = L"\\\\?\\C:\\" + std::wstring(250, L'N');
  EXPECT_EQ(Lifted(asked), asked);
}

TEST(DosToWideTest, BytesBeyondAsciiAreTheirGlyphs) {
  wchar_t out[16];
  DosToWide("C:\\\x81\x9a\x01.TXT", out);
  EXPECT_EQ(std::wstring(out), L"C:\\\u00fc\u00dc\x01.TXT");
}

}  // namespace
