/*
 * Runs loading, creating and saving of the settings against an in-memory file system and compares
 * the exact bytes and names left behind. Successful runs check both sides: the file's contents and
 * the lines held in the Config. The last test puts a failing file system in front of the in-memory
 * one and checks the error report, the exit status and that the file is untouched.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/program_end.h"

namespace {

// Serves as load input and as the expected result of a create, so a change to any default, its
// order or its CR LF ending shows up in both places.
const char kDefaults[] = "C:\\SF\\WORK\r\nC:\\SF\\DISPLAY\r\n30\r\nY\r\n5\r\n";

std::vector<std::string> Lines(const Config& config) {
  std::vector<std::string> out;
  for (int n = 1; n <= Config::kCount; ++n) {
    out.emplace_back(config[n].view());
  }
  return out;
}

TEST(ConfigFileTest, LoadTakesFiveLinesWhateverTheFileHolds) {
  const std::string long_line(300, 'p');
  struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"defaults",
       kDefaults,
       {"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "30", "Y", "5"}},
      {"short file: the rest empty",
       "D:\\W\r\nD:\\D\r\n",
       {"D:\\W", "D:\\D", "", "", ""}},
      {"lines after the fifth ignored",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n",
       {"1", "2", "3", "4", "5"}},
      {"a long line cut at 255, the next line intact",
       long_line + "\r\nD\r\n30\r\ny\r\nabc\r\n",
       {std::string(255, 'p'), "D", "30", "y", "abc"}},
      {"values kept as they stand",
       " C:\\X\\ \r\n\r\n-7\r\nn\r\n 5 \r\n",
       {" C:\\X\\ ", "", "-7", "n", " 5 "}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    files.Put("natalbox.cfg", c.bytes);
    Config config;
    // Left in place before the load to prove that old text is replaced, not kept or added to.
    config[1] = "stale";
    LoadConfig(files, config);
    EXPECT_EQ(Lines(config), c.lines) << c.what;
  }
}

TEST(ConfigFileTest, NamesMatchTheFileInAnyCaseAndOnlyInTheCurrentDirectory) {
  MemoryFileSystem files;
  files.Put("NATALBOX.CFG", "upper\r\n");
  files.Put("drop/natalbox.cfg", "elsewhere\r\n");
  Config config;
  LoadConfig(files, config);
  EXPECT_EQ(std::string(config[1].view()), "upper");

  // Saving replaces that same file; no second name appears beside it.
  config[2] = "two";
  SaveConfig(files, config);
  EXPECT_EQ(files.Names(),
            (std::vector<std::string>{"NATALBOX.CFG", "drop/natalbox.cfg"}));
  EXPECT_EQ(files.Get("NATALBOX.CFG"), "upper\r\ntwo\r\n\r\n\r\n\r\n");
  EXPECT_EQ(files.Get("drop/natalbox.cfg"), "elsewhere\r\n");
}

TEST(ConfigFileTest, DefaultsAreCreatedByteForByteAndHeldInMemory) {
  MemoryFileSystem files;
  Config config;
  config[5] = "old";
  CreateDefaultConfig(files, config);
  // The created name is spelled differently from the one the load looks for; they meet only
  // because file names match in any case.
  EXPECT_EQ(files.Names(), std::vector<std::string>{"natalbox.CFG"});
  EXPECT_EQ(files.Get("natalbox.CFG"), kDefaults);
  EXPECT_EQ(Lines(config),
            (std::vector<std::string>{"C:\\SF\\WORK", "C:\\SF\\DISPLAY", "30",
                                      "Y", "5"}));

  // Over a hand-edited file the defaults replace it whole.
  files.Put("natalbox.CFG", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  CreateDefaultConfig(files, config);
  EXPECT_EQ(files.Get("natalbox.CFG"), kDefaults);
}

TEST(ConfigFileTest, SaveWritesAllFiveLinesAndDropsTheRest) {
  MemoryFileSystem files;
  files.Put("natalbox.cfg", "a\r\nb\r\nc\r\nd\r\ne\r\nsixth\r\n");
  Config config;
  LoadConfig(files, config);
  config[3] = "";
  // 255 characters is the longest a line can be; its CR LF must still follow in full, or the "e"
  // line would run into it.
  config[4] = Str255(std::string(255, 'z'));
  SaveConfig(files, config);
  EXPECT_EQ(files.Get("natalbox.cfg"),
            "a\r\nb\r\n\r\n" + std::string(255, 'z') + "\r\ne\r\n");
}

// A failing file operation reports where it happened and ends the program.
TEST(ConfigFileTest, FailuresReportTheirOwnSite) {
  struct {
    const char* what;
    void (*step)(FileSystem&);
    const char* report;
  } cases[] = {
      {"read",
       [](FileSystem& fs) {
         Config c;
         LoadConfig(fs, c);
       },
       "Runtime error 005 at 0310:0001.\r\n"},
      {"create",
       [](FileSystem& fs) {
         Config c;
         CreateDefaultConfig(fs, c);
       },
       "Runtime error 005 at 0311:0001.\r\n"},
      {"save",
       [](FileSystem& fs) {
         Config c;
         SaveConfig(fs, c);
       },
       "Runtime error 005 at 0312:0001.\r\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    files.Put("natalbox.cfg", kDefaults);
    // The error number 5 should come back twice, as the exit status and as 005 in the report,
    // while the address before the colon tells the three steps apart.
    FaultyFileSystem faulty(files, 1, 5);
    const Ending ending = RunToEnd([&] { c.step(faulty); });
    EXPECT_EQ(ending.status, 5) << c.what;
    EXPECT_EQ(ending.report, c.report) << c.what;
    // The save step holds an empty Config, so a save that got through would leave five bare line
    // ends here instead of the defaults.
    EXPECT_EQ(files.Get("natalbox.cfg"), kDefaults) << c.what;
  }
}

}  // namespace
