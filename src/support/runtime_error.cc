#include "support/runtime_error.h"

#include <cstring>

namespace {

void Hex4(char* out, uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value >>= 4;
  }
}

}  // namespace

void AbortWithError(int code, uint16_t where, uint16_t operation) {
  throw ProgramEnd{code, true, where, operation};
}

RuntimeErrorReport FormatReport(const ProgramEnd& end) {
  static constexpr char kTemplate[] = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(sizeof kTemplate - 1 == kReportLength);
  RuntimeErrorReport report;
  std::memcpy(report.text, kTemplate, kReportLength);
  report.text[14] = static_cast<char>('0' + end.status / 100 % 10);
  report.text[15] = static_cast<char>('0' + end.status / 10 % 10);
  report.text[16] = static_cast<char>('0' + end.status % 10);
  Hex4(report.text + 21, end.site);
  Hex4(report.text + 26, end.operation);
  return report;
}
