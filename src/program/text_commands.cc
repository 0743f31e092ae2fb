/*
 * Recognises the command-line words that are answered in plain text and answers them.
 * FindTextCommand maps argument 1 to a TextCommand and changes nothing; RunTextCommand then either
 * prints a fixed text through PrintText or passes the setup check its optional drop directory.
 * What it returns is the exit status.
 */
#include "program/text_commands.h"

#include <string_view>

#include "base/str255.h"
#include "program/setup_check.h"
#include "support/runtime_error.h"

namespace {

// NATALBOX_VERSION has to expand to a string literal, since it is joined to its neighbours at
// compile time.
constexpr std::string_view kVersion = "natalbox " NATALBOX_VERSION "\n";

constexpr std::string_view kUsage =
    "Usage: natalbox DROPDIR      the door run for the caller whose DOOR.SYS "
    "and\n"
    "                             SFDOORS.DAT are in DROPDIR\n"
    "       natalbox /C           edit the settings in natalbox.cfg in the\n"
    "                             current directory\n"
    "       natalbox /T [DROPDIR] check the setup, and the drop files in "
    "DROPDIR,\n"
    "                             changing nothing; status 1 on a problem\n"
    "       natalbox --help, -h, /?  this text\n"
    "       natalbox --version, -V   the version\n"
    "The manual: man natalbox, and NATALBOX.DOC in share/doc/natalbox under\n"
    "the install prefix (/usr for the Debian package).\n";

// Checks the write and the flush separately, as bytes still held in a buffer can fail only at the
// flush.
int PrintText(StdOutput& out, std::string_view text) {
  CheckDos(StdOutWrite(out, text), site::kStdOut, op::kWrite);
  CheckDos(StdOutFlush(out), site::kStdOut, op::kWrite);
  return 0;
}

}  // namespace

TextCommand FindTextCommand(const Str255& first) {
  // Only this word matches in either case: "/t" works, while "-v" or "--HELP" gives kNone.
  if (UpperCase(first) == "/T") return TextCommand::kCheck;
  if (first == "--help" || first == "-h" || first == "/?")
    return TextCommand::kHelp;
  if (first == "--version" || first == "-V") return TextCommand::kVersion;
  return TextCommand::kNone;
}

int RunTextCommand(TextCommand command, const Platform& platform,
                   const CommandLine& command_line, StdOutput& out) {
  switch (command) {
    case TextCommand::kCheck: {
      const Str255 drop_dir = ArgText(command_line, 2);
      // The count, not an empty text, decides whether a directory was given; a null pointer says
      // there was none.
      return CheckSetup(platform.fs, platform.today(),
                        ArgCount(command_line) >= 2 ? &drop_dir : nullptr, out);
    }
    case TextCommand::kHelp:
      return PrintText(out, kUsage);
    case TextCommand::kVersion:
      return PrintText(out, kVersion);
    case TextCommand::kNone:
      break;
  }
  return 0;
}
