#ifndef NATALBOX_PROGRAM_SETUP_REPORT_H_
#define NATALBOX_PROGRAM_SETUP_REPORT_H_

#include <string_view>

#include "base/str255.h"
#include "host/file_system.h"
#include "program/setup_facts.h"
#include "program/setup_lookup.h"
#include "support/runtime_error.h"
#include "support/std_output.h"

namespace setup_check {

// The pieces a finding is made of, each written as it comes: the report
// builds no text of its own.
struct Quote {  // a text of a file, in quotes
  const Str255& text;
};
struct Path {  // the host path of a lookup
  const Lookup& lookup;
};
struct Escaped {  // a name of the host, as a path shows it
  std::string_view text;
};
struct DosCode {  // "DOS error 3, path not found"
  int code;
};
struct NotFound {  // "not found (DOS error 2, ...), looked for as PATH"
  const Lookup& lookup;
};
struct Failed {  // "the lookup failed with DOS error 5, ... at PATH"
  const Lookup& lookup;
  int code = 0;  // the run's own search's, when it failed
};
// Why a directory's "." is not there, given the lookup of the path itself:
// the path is not there, or is no directory.
struct NoDirectory {
  const Lookup& itself;
};

// The findings so far.
struct Report {
  StdOutput& out;
  int problems = 0;
  RunFacts facts = {};
};

void Put(Report& report, std::string_view text);
void Put(Report& report, const char* text);
void Put(Report& report, const Str255& text);
void Put(Report& report, const ProgramEnd& end);
void Put(Report& report, const Escaped& name);
void Put(Report& report, const Quote& quote);
void Put(Report& report, const Path& path);
void Put(Report& report, const DosCode& error);
void Put(Report& report, const NotFound& absent);
void Put(Report& report, const Failed& failed);
void Put(Report& report, const NoDirectory& why);

// One finding, a line.
template <typename... Pieces>
void Line(Report& report, const Pieces&... pieces) {
  (Put(report, pieces), ...);
  Put(report, "\n");
}

// A finding that would end a served run with an error or leave it without
// its effect.
template <typename... Pieces>
void Problem(Report& report, const Pieces&... pieces) {
  ++report.problems;
  Line(report, "problem: ", pieces...);
}

// A run that needs a name it cannot join ends with code 3.
constexpr const char* kTooLong =
    " cannot be joined (more than 255 characters, or a byte 0): a run that "
    "needs the file ends with Runtime error 003";

constexpr const char* kEveryRunFails = ": every run ends with a run-time error";

// "\\sfbday.BBS" as "sfbday.BBS".
std::string_view WithoutSeparator(std::string_view name);

// Where a run always joins the name: a problem when it cannot.
bool JoinOrReport(Report& report, std::string_view topic, const Str255& dir,
                  std::string_view name);

// A DOS path of the BBS reaches its directory on Linux only through the
// door's C: link: `fix` says what else would, when nothing is found there.
void NoteDriveLetter(Report& report, FileSystem& fs, const char* what,
                     const Str255& path, const char* fix);

}  // namespace setup_check

#endif  // NATALBOX_PROGRAM_SETUP_REPORT_H_
