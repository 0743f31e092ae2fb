/*
 * Runs VolumeLimit over a table of types, checking how the text begins where a limit is expected
 * and that the result is null elsewhere.
 */
#include "program/volume_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VolumeLimitTest, SharesAndFatAreNamedAndLocalFileSystemsAreNot) {
  const struct {
    const char* type;
    const char* starts;  // null: no limit
  } cases[] = {
      {"fuse.sshfs", ", a network share"},
      {"nfs4", ", a network share"},
      {"cifs", ", a network share"},
      {"vfat", ", a FAT file system"},
      {"fuse.fusefat", ", a FAT file system"},
      {"ext4", nullptr},
      {"tmpfs", nullptr},
      {"fuseblk", nullptr},
      {"", nullptr},
      // Types are matched whole.
      {"nfsd", nullptr},
      {"fuse.sshfs2", nullptr},
  };
  for (const auto& c : cases) {
    const char* limit = VolumeLimit(c.type);
    if (c.starts == nullptr) {
      EXPECT_EQ(limit, nullptr) << c.type;
    } else {
      // Ends the test on a null, which must not reach the std::string below; the rows after it
      // then go unchecked.
      ASSERT_NE(limit, nullptr) << c.type;
      // Searching backwards from position 0 can match only at the start, so 0 means the text
      // begins with c.starts.
      EXPECT_EQ(std::string(limit).rfind(c.starts, 0), 0u) << c.type;
    }
  }
}

}  // namespace
