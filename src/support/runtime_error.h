#ifndef NATALBOX_SUPPORT_RUNTIME_ERROR_H_
#define NATALBOX_SUPPORT_RUNTIME_ERROR_H_

#include <cstdint>
#include <string_view>

// The place named in a run-time error report, "SSSS:OOOO": the site says
// which step of the program, the operation which file operation failed.
// Each layer names the sites of its own steps, in namespace site.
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
