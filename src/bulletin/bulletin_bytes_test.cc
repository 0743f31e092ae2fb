// Both bulletin files of both variants, every byte, against their spelling
// in testing/bulletin_bytes.h.

#include "testing/bulletin_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletins.h"
#include "host/file_system.h"
#include "host/host_file_system.h"
#include "testing/cp437.h"
#include "testing/temp_dir.h"

namespace {

using bulletin_bytes::ColourLines;
using bulletin_bytes::Line;
using bulletin_bytes::PlainLines;
using Variant = BulletinVariant;

// The whole file: every line, the last included, ends in CR LF. A line
// whose spelling misses its stated length fails here, before any file is
// compared, so that a slip in this file is not taken for the program's.
std::string FileOf(const std::vector<Line>& lines) {
  std::string bytes;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(static_cast<int>(lines[i].bytes.size()), lines[i].length)
        << "expected line " << i + 1;
    bytes += lines[i].bytes + "\r\n";
  }
  return bytes;
}

// Readable bytes, quoted so that trailing spaces show: ESC as "ESC",
// other controls as \xNN, CP437 as glyphs.
std::string Shown(std::string_view bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      text += "ESC";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += Cp437ToUtf8(std::string_view(reinterpret_cast<char*>(&c), 1));
    }
  }
  return text + "\"";
}

// The line of `bytes` that holds `offset`, with its 1-based number.
std::string LineAt(const std::string& bytes, size_t offset, int* number) {
  // The last CR LF that ends before the offset, so that a difference in a
  // CR LF is shown in the line it ends.
  const size_t start =
      offset < 2 ? std::string::npos : bytes.rfind("\r\n", offset - 2);
  const size_t from = start == std::string::npos ? 0 : start + 2;
  *number = 1;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos && at < from;
       at = bytes.find("\r\n", at + 2))
    ++*number;
  const size_t end = bytes.find("\r\n", from);
  return bytes.substr(from, end == std::string::npos ? end : end - from);
}

testing::AssertionResult SameBytes(const std::string& actual,
                                   const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  size_t offset = 0;
  while (offset < actual.size() && offset < expected.size() &&
         actual[offset] == expected[offset])
    ++offset;
  int actual_number = 0;
  int expected_number = 0;
  const std::string actual_line = LineAt(actual, offset, &actual_number);
  const std::string expected_line = LineAt(expected, offset, &expected_number);
  return testing::AssertionFailure()
         << actual.size() << " bytes written, " << expected.size()
         << " expected; first difference at offset " << offset << "\n"
         << "written  line " << actual_number << ": " << Shown(actual_line)
         << "\nexpected line " << expected_number << ": "
         << Shown(expected_line);
}

const char* Name(Variant variant) {
  return variant == Variant::GreetingOnly ? "GreetingOnly" : "WithGift";
}

TEST(BulletinBytesTest, BothFilesOfBothVariantsAreExactlyAsDescribed) {
  // 255 bytes is the most a setting holds; a second byte value shows that
  // the text is copied, not repeated from its first byte.
  const std::string longest = std::string(254, '9') + "0";
  const std::vector<std::string> minutes_texts = {"30", "",    "1234567",
                                                  "-5", "abc", longest};
  for (Variant variant : {Variant::GreetingOnly, Variant::WithGift}) {
    for (const std::string& minutes : minutes_texts) {
      SCOPED_TRACE(std::string(Name(variant)) + ", ExtraMinutes of " +
                   std::to_string(minutes.size()) + " bytes \"" +
                   minutes.substr(0, 12) + "\"");
      TempDir dir;
      dir.MakeDir("display");
      HostFileSystem disk;
      WriteBulletins(disk, variant, {Str255("display"), Str255(minutes)});
      EXPECT_TRUE(SameBytes(dir.Read("display/sfbday.BBS"),
                            FileOf(PlainLines(variant, minutes))))
          << "sfbday.BBS";
      EXPECT_TRUE(SameBytes(dir.Read("display/sfbday.clr"),
                            FileOf(ColourLines(variant, minutes))))
          << "sfbday.clr";
    }
  }
}

}  // namespace
