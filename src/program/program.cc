#include "program/program.h"

#include <initializer_list>
#include <string_view>

#include "config/config_editor.h"
#include "door/prerequisites.h"
#include "door/run_driver.h"
#include "door/run_state.h"
#include "program/logo.h"
#include "program/text_commands.h"
#include "support/console.h"
#include "support/dos_path.h"
#include "support/runtime_error.h"
#include "support/std_output.h"

namespace {

// The screens for a missing prerequisite, each a pair of marked rows.
struct ErrorScreen {
  int beeps;
  int first_row;
  const char* rows[2];
};
constexpr const char* kCheckCommandLine =
    "Please Check Your Command Line!  See NATALBOX.DOC For Help!";
constexpr ErrorScreen kNoArgument = {
    2, 9, {"Command Line Was Incorrect!", "Example - NATALBOX C:\\SF"}};
constexpr ErrorScreen kNoDoorSys = {
    1, 11, {"DOOR.SYS Was Not Found", kCheckCommandLine}};
constexpr ErrorScreen kNoSfDoors = {
    1, 11, {"SFDOORS.DAT Was Not Found", kCheckCommandLine}};

// The configuration screen sits one column left of a marked row and runs
// its text on through the following rows.
constexpr int kConfigBeeps = 2;
constexpr int kConfigRow = 10;
constexpr const char* kConfigMissing = "NATALBOX.CFG was not found!";
constexpr const char* kConfigAdvice[] = {
    "Please run this program with a command line of natalbox /C ",
    "To create/edit your configurations file!"};

void Beep(Console& console, int times) {
  for (int i = 0; i < times; ++i) ErrorBeep(console);
}

// Where no terminal shows the screen, its text is still told, one line:
// the rows as they stand, one blank between.
void SayOffScreen(Console& console,
                  std::initializer_list<std::string_view> rows) {
  Str255 line = "natalbox:";
  for (std::string_view row : rows) {
    if (!line.view().ends_with(' ')) line.Append(' ');
    line.Append(row);
  }
  console.host.SayOffScreen(line.view());
}

void ShowErrorScreen(Console& console, const ErrorScreen& screen) {
  Beep(console, screen.beeps);
  ClearScreen(console);
  for (int i = 0; i < 2; ++i) {
    StatusLine(console, screen.first_row + i, screen.rows[i]);
  }
  SayOffScreen(console, {screen.rows[0], screen.rows[1]});
}

void ShowConfigScreen(Console& console) {
  Beep(console, kConfigBeeps);
  ClearScreen(console);
  StatusLine(console, kConfigRow, kConfigMissing, 2, 3);
  MoveCursor(console, 2, kConfigRow + 1);
  for (const char* line : kConfigAdvice) {
    ConsoleWrite(console, line);
    ConsoleEndLine(console);
  }
  MoveCursor(console, 2, kScreenRows);
  SayOffScreen(console, {kConfigMissing, kConfigAdvice[0], kConfigAdvice[1]});
}

// Every check comes before the first write, so an error screen leaves all
// files as they were.
// `drop_dir` is argument 1.
void RunDoor(const Platform& platform, const CommandLine& command_line,
             const Str255& drop_dir, StdOutput& out) {
  Console& console = out.console;
  FileSystem& fs = platform.fs;
  StartupLogo(out);
  if (ArgCount(command_line) == 0) return ShowErrorScreen(console, kNoArgument);
  RunState run;
  for (const Prerequisite check : kPrerequisites) {
    const Finding finding = check(fs, drop_dir, run);
    EndOnError(finding);
    switch (finding.screen) {
      case StopScreen::kNone:
        continue;
      case StopScreen::kNoDoorSys:
        return ShowErrorScreen(console, kNoDoorSys);
      case StopScreen::kNoSfDoors:
        return ShowErrorScreen(console, kNoSfDoors);
      case StopScreen::kNoConfig:
        return ShowConfigScreen(console);
    }
  }
  RunCheckedDoor(console, fs, platform.today(), run);
}

}  // namespace

int RunProgram(const Platform& platform, const CommandLine& command_line,
               bool stdout_terminal) {
  Console console{platform.host};
  // A text command's answer is text to read or keep, even on a terminal.
  const Str255 first = ArgText(command_line, 1);
  const TextCommand text_command = FindTextCommand(first);
  const bool text = text_command != TextCommand::kNone;
  StdOutput out{console, platform.out, stdout_terminal && !text};
  int status = 0;
  try {
    if (text) {
      status = RunTextCommand(text_command, platform, command_line, out);
    } else if (UpperCase(first) == "/C") {
      ConfigEditor(console, platform.fs);
    } else {
      RunDoor(platform, command_line, first, out);
    }
  } catch (const ProgramEnd& end) {
    // Every file was given up on the way here, before the report.
    status = end.status;
    // Standard output may be what failed; the status still tells.
    if (end.report) {
      const RuntimeErrorReport report = FormatReport(end);
      (void)StdOutWrite(out, report.view());
      // On a terminal the report is drawn into the screen: where no display
      // shows it, it is told as an error screen is.
      if (out.terminal) {
        std::string_view text = report.view();
        while (text.ends_with('\n') || text.ends_with('\r'))
          text.remove_suffix(1);
        SayOffScreen(console, {text});
      }
    }
  }
  if (!text) ShowScreen(console);
  // The exit status already tells how the run ended; a last write that
  // fails here has no one left to report to.
  (void)StdOutFlush(out);
  platform.host.Restore();
  return status;
}
