#ifndef NATALBOX_TESTING_PROGRAM_END_H_
#define NATALBOX_TESTING_PROGRAM_END_H_

#include <string>

#include "support/runtime_error.h"

// How the program ended inside `step`, and the report the end gives; status
// -1 when the step returned.
struct Ending {
  int status = -1;
  std::string report;
};
template <typename Step>
Ending RunToEnd(Step step) {
  Ending ending;
  try {
    step();
  } catch (const ProgramEnd& end) {
    ending.status = end.status;
    if (end.report) ending.report = std::string(FormatReport(end).view());
  }
  return ending;
}

#endif  // NATALBOX_TESTING_PROGRAM_END_H_
