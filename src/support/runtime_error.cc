/*
 * Throws the program's end for a failed file operation and formats its report by writing digits
 * over the zeros of a fixed template.
 */
#include "support/runtime_error.h"

#include <cstring>

#include "base/digits.h"

void AbortWithError(int code, uint16_t where, uint16_t operation) {
  throw ProgramEnd{code, true, where, operation};
}

RuntimeErrorReport FormatReport(const ProgramEnd& end) {
  static constexpr char kTemplate[] = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(sizeof kTemplate - 1 == kReportLength);
  RuntimeErrorReport report;
  std::memcpy(report.text, kTemplate, kReportLength);
  // 14, 21 and 26 are where the template's zero fields start.
  WriteDigits(report.text + 14, end.status % 1000, 10, 3);
  WriteDigits(report.text + 21, end.site, 16, 4);
  WriteDigits(report.text + 26, end.operation, 16, 4);
  return report;
}
