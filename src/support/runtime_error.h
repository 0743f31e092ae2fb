#ifndef NATALBOX_SUPPORT_RUNTIME_ERROR_H_
#define NATALBOX_SUPPORT_RUNTIME_ERROR_H_

#include <cstdint>
#include <string_view>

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
constexpr uint16_t kLock = 0x0008;
}  // namespace op

// Sites of the program's file operations: which use of which file. Taking a
// grant back uses the sites of the steps it undoes; its own failures are
// never reported.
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
constexpr uint16_t kGiftListLock = 0x0135;
constexpr uint16_t kDoorSysRead = 0x0120;
constexpr uint16_t kDoorSysCheck = 0x0121;
constexpr uint16_t kSfDoorsRead = 0x0140;
constexpr uint16_t kSfDoorsWrite = 0x0141;
constexpr uint16_t kSfDoorsCheck = 0x0143;
constexpr uint16_t kCallersLog = 0x0150;
constexpr uint16_t kCallersLogCheck = 0x0151;
constexpr uint16_t kCallersLogLock = 0x0152;
constexpr uint16_t kBulletinPlain = 0x0210;
constexpr uint16_t kBulletinColour = 0x0220;
}  // namespace site

// The end of the program from inside any step: thrown, and turned into the
// exit by the program's top level once every open file has been given up.
struct ProgramEnd {
  int status;
  // A failed file operation ends with a report; the break key without.
  bool report = false;
  uint16_t site = 0;
  uint16_t operation = 0;

  // The break key's end: 255, without a report.
  static constexpr ProgramEnd BreakKey() { return {255}; }
};

// Throws the end of the program for a failed file operation; the top level
// writes the report and exits with the DOS error code as the status.
[[noreturn]] void AbortWithError(int code, uint16_t site, uint16_t operation);

// Throws when `code` tells of a failure.
inline void CheckDos(int code, uint16_t where, uint16_t operation) {
  if (code != 0) AbortWithError(code, where, operation);
}

// "Runtime error NNN at SSSS:OOOO." and CR LF.
constexpr int kReportLength = 33;
struct RuntimeErrorReport {
  char text[kReportLength];
  std::string_view view() const { return {text, kReportLength}; }
};
RuntimeErrorReport FormatReport(const ProgramEnd& end);

#endif  // NATALBOX_SUPPORT_RUNTIME_ERROR_H_
