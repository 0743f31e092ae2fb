#ifndef NATALBOX_SUPPORT_TEXT_FILE_H_
#define NATALBOX_SUPPORT_TEXT_FILE_H_

#include <cstdint>
#include <string_view>

#include "support/str255.h"

// The place named in a run-time error report, "SSSS:OOOO": the site says
// which step of the program, the operation which file operation failed.
namespace op {
constexpr uint16_t kOpen = 0x0001;
constexpr uint16_t kRead = 0x0002;
constexpr uint16_t kWrite = 0x0003;
constexpr uint16_t kClose = 0x0004;
constexpr uint16_t kSeek = 0x0005;
constexpr uint16_t kTruncate = 0x0006;
constexpr uint16_t kSearch = 0x0007;
}  // namespace op

// Sites of the program's file operations; each is used at one call only.
namespace site {
constexpr uint16_t kStdOut = 0x0100;
constexpr uint16_t kConfigRead = 0x0310;
constexpr uint16_t kConfigCreate = 0x0311;
constexpr uint16_t kConfigSave = 0x0312;
constexpr uint16_t kConfigCheck = 0x0313;
constexpr uint16_t kEditorConfigCheck = 0x0314;
constexpr uint16_t kGiftListRead = 0x0130;
constexpr uint16_t kGiftListCreate = 0x0131;
constexpr uint16_t kGiftListWrite = 0x0132;
constexpr uint16_t kGiftListReadBack = 0x0133;
constexpr uint16_t kGiftListCheck = 0x0134;
constexpr uint16_t kDoorSysRead = 0x0120;
constexpr uint16_t kDoorSysCheck = 0x0121;
constexpr uint16_t kSfDoorsRead = 0x0140;
constexpr uint16_t kSfDoorsWrite = 0x0141;
constexpr uint16_t kSfDoorsCopy = 0x0142;  // read again by the rewrite
constexpr uint16_t kSfDoorsCheck = 0x0143;
constexpr uint16_t kCallersLog = 0x0150;
constexpr uint16_t kCallersLogCheck = 0x0151;
constexpr uint16_t kBulletinPlain = 0x0210;
constexpr uint16_t kBulletinColour = 0x0220;
}  // namespace site

// Writes "Runtime error NNN at SSSS:OOOO." to standard output and ends the
// program with the code as its status.
[[noreturn]] void AbortWithError(int code, uint16_t site, uint16_t operation);

// Reads the first `count` lines of a text file; lines past its end are empty.
void ReadLines(const Str255& path, Str255* lines, int count, uint16_t site);
template <int N>
void ReadLines(const Str255& path, LineFile<N>& file, uint16_t site) {
  ReadLines(path, file.lines, N, site);
}

// The file open for writing; one at a time, as the program never holds two.
struct TextWriter {
  int handle = -1;
  uint16_t site = 0;
};

// Replaces the file whole; the old content stays until CloseText succeeds.
TextWriter CreateText(const Str255& path, uint16_t site);
// Opens an existing file at its end, cut first at a byte 26 in its last 128.
TextWriter AppendText(const Str255& path, uint16_t site);
void WriteText(TextWriter& file, std::string_view text);
void WriteText(TextWriter& file, char byte);
void EndLine(TextWriter& file);
void CloseText(TextWriter& file);

void WriteLines(const Str255& path, const Str255* lines, int count,
                uint16_t site);
template <int N>
void WriteLines(const Str255& path, const LineFile<N>& file, uint16_t site) {
  WriteLines(path, file.lines, N, site);
}

// Reads a file line by line by the rules of ReadLines, for a rewrite that
// must keep what lies past the 255th byte of a line.
struct LineReader {
  int handle = -1;
  uint16_t site = 0;
  int pos = 0;
  int len = 0;
  bool ended = false;  // a byte 26 or the end of the data was met
  char buf[4096];
};
void OpenLineReader(LineReader& reader, const Str255& path, uint16_t site);
// The next line's first 255 bytes; when `overflow` is given, the line's
// further bytes are written to it. False once the text has ended.
bool ReadLine(LineReader& reader, Str255& line, TextWriter* overflow);
// Copies the rest of the text, up to a byte 26 or the end, to `out`.
void CopyRest(LineReader& reader, TextWriter& out);
void CloseLineReader(LineReader& reader);

#endif  // NATALBOX_SUPPORT_TEXT_FILE_H_
