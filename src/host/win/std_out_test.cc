/*
 * Points the process's standard output at a pipe, writes through HostStdOut and checks the bytes
 * at the other end or the DOS code returned. Write asks for the handle at each call, so swapping
 * it beforehand is enough.
 */
#include "host/std_out.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "base/dos_error.h"

namespace {

// Standard output put on a pipe for the test, and back after.
class StdOutPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetStdHandle(STD_OUTPUT_HANDLE);
    // The same thread writes and then reads, so the 65536 bytes asked for must hold a test's whole
    // output, or the write would block for good.
    ASSERT_TRUE(CreatePipe(&read_, &write_, nullptr, 1 << 16));
    ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, write_));
  }
  void TearDown() override {
    SetStdHandle(STD_OUTPUT_HANDLE, saved_);
    if (read_ != nullptr) CloseHandle(read_);
    CloseHandle(write_);
  }
  HANDLE saved_ = nullptr;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
  HostStdOut out_;
};

TEST_F(StdOutPipeTest, TheBytesGoAsTheyAre) {
  const std::string bytes = "\x1b[0;1;33m\xdb\xb0\r\n\x1a";
  ASSERT_EQ(out_.Write(bytes.data(), static_cast<int>(bytes.size())), dos::kOk);
  char got[32];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), bytes);
}

// The text commands' lines end with LF alone.
TEST_F(StdOutPipeTest, ALineEndedByLFAloneEndsWithCRLF) {
  // The CR ending "three" is remembered across calls, so the LF opening the next part gets no
  // second CR.
  for (const char* part : {"one\n\ntwo\r\n", "three\r", "\nfour\n", "\n"})
    ASSERT_EQ(out_.Write(part, static_cast<int>(strlen(part))), dos::kOk);
  char got[64];
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(read_, got, sizeof got, &n, nullptr));
  EXPECT_EQ(std::string(got, n), "one\r\n\r\ntwo\r\nthree\r\nfour\r\n\r\n");
}

TEST_F(StdOutPipeTest, NoOneReadingIsAWriteFault) {
  CloseHandle(read_);
  // Null keeps TearDown from closing the handle again.
  read_ = nullptr;
  EXPECT_EQ(out_.Write("x", 1), dos::kWriteFault);
}

TEST(StdOutTest, NoStandardOutputIsAnInvalidHandle) {
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, nullptr));
  HostStdOut out;
  EXPECT_EQ(out.Write("x", 1), dos::kInvalidHandle);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
}

}  // namespace
