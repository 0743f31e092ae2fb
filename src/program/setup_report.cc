#include "program/setup_report.h"

#include "support/dos_path.h"
#include "support/number_text.h"
#include "support/runtime_error.h"

namespace setup_check {
namespace {

// A byte that is no printable ASCII (below 32, or 127 and up) shows as
// <NN>, in a quoted text and a path alike, so that the report stays plain
// text, one finding a line.
void PutEscaped(Report& report, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      Put(report, std::string_view(&c, 1));
    } else {
      const char escaped[] = {'<', kHex[byte >> 4], kHex[byte & 15], '>'};
      Put(report, std::string_view(escaped, sizeof escaped));
    }
  }
}

}  // namespace

void Put(Report& report, std::string_view text) {
  CheckDos(StdOutWrite(report.out, text), site::kStdOut, op::kWrite);
}
void Put(Report& report, const char* text) {
  Put(report, std::string_view(text));
}
void Put(Report& report, const Str255& text) { Put(report, text.view()); }

void Put(Report& report, const ProgramEnd& end) {
  const RuntimeErrorReport text = FormatReport(end);
  // Without its full stop and CR LF.
  Put(report, text.view().substr(0, kReportLength - 3));
}

void Put(Report& report, const Escaped& name) { PutEscaped(report, name.text); }

void Put(Report& report, const Quote& quote) {
  Put(report, "\"");
  PutEscaped(report, quote.text.view());
  Put(report, "\"");
}

void Put(Report& report, const Path& path) {
  PutEscaped(report, HostPath(path.lookup));
}

void Put(Report& report, const DosCode& error) {
  Put(report, "DOS error ");
  Put(report, IntToText(error.code));
  if (error.code == dos::kFileNotFound) Put(report, ", file not found");
  if (error.code == dos::kPathNotFound) Put(report, ", path not found");
  if (error.code == dos::kAccessDenied) Put(report, ", access denied");
}

// Inspect tells a missing name from a missing directory on the way.
void Put(Report& report, const NotFound& absent) {
  Put(report, "not found (");
  Put(report, DosCode{absent.lookup.code});
  Put(report, "), looked for as ");
  Put(report, Path{absent.lookup});
}

void Put(Report& report, const Failed& failed) {
  Put(report, "the lookup failed with ");
  Put(report,
      DosCode{failed.code != 0 ? failed.code : failed.lookup.failure()});
  Put(report, " at ");
  Put(report, Path{failed.lookup});
}

void Put(Report& report, const NoDirectory& why) {
  if (why.itself.found()) {
    Put(report, Path{why.itself});
    Put(report, " is no directory");
  } else if (why.itself.missing()) {
    Put(report, NotFound{why.itself});
  } else {
    Put(report, Failed{why.itself});
  }
}

std::string_view WithoutSeparator(std::string_view name) {
  name.remove_prefix(1);
  return name;
}

bool JoinOrReport(Report& report, std::string_view topic, const Str255& dir,
                  std::string_view name) {
  if (Joinable(dir, name)) return true;
  Problem(report, topic, ": ", Quote{dir}, " and ", WithoutSeparator(name),
          kTooLong);
  return false;
}

void NoteDriveLetter(Report& report, FileSystem& fs, const char* what,
                     const Str255& path, const char* fix) {
  const std::string_view text = path.view();
  const bool letter = text.size() >= 2 && text[1] == ':' &&
                      ((text[0] >= 'A' && text[0] <= 'Z') ||
                       (text[0] >= 'a' && text[0] <= 'z'));
  if (!letter) return;
  const Lookup named = Look(fs, text);
  const char* const kind =
      kHostDriveLetters
          ? " begins with a drive letter, a drive of this system: "
          : " begins with a drive letter, which the door does not "
            "interpret: ";
  // The lookup is the note's own: the checks after it look where the run
  // does, and count what it meets there.
  if (!named.found() && !named.missing())
    return Line(report, "note: ", what, " ", Quote{path}, kind, Failed{named});
  Line(report, "note: ", what, " ", Quote{path}, kind, "it names ", Path{named},
       " on this system", kHostDriveLetters || named.found() ? "" : fix,
       kHostDriveLetters || named.found()
           ? ""
           : ", or make the C: link in the door's directory");
}

}  // namespace setup_check
