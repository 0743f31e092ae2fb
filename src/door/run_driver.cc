#include "door/run_driver.h"

#include "bulletin/bulletins.h"
#include "config/config_editor.h"
#include "config/config_file.h"
#include "door/birthday_check.h"
#include "door/callers_log.h"
#include "door/gift_list.h"
#include "door/run_state.h"
#include "door/time_grant.h"
#include "support/console.h"
#include "support/helpers.h"
#include "support/host/console_host.h"
#include "support/host/signals.h"
#include "support/logo.h"
#include "support/program.h"

namespace {

constexpr char kMarker = '\xFE';
constexpr int kMarkerColour = 12;
constexpr int kTextColour = 15;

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

// Filled once in a door run and alive until the exit.
constinit RunState run;

void Beep(int times) {
  for (int i = 0; i < times; ++i) ErrorBeep();
}

[[noreturn]] void ShowErrorScreen(const ErrorScreen& screen) {
  Beep(screen.beeps);
  ClearScreen();
  for (int i = 0; i < 2; ++i) StatusLine(screen.first_row + i, screen.rows[i]);
  EndProgram(0);
}

[[noreturn]] void ShowConfigScreen() {
  Beep(kConfigBeeps);
  ClearScreen();
  MoveCursor(2, kConfigRow);
  SetForeground(kMarkerColour);
  ConsoleWrite(kMarker);
  ConsoleEndLine();
  MoveCursor(3, kConfigRow);
  SetForeground(kTextColour);
  ConsoleWrite(kConfigMissing);
  ConsoleEndLine();
  MoveCursor(2, kConfigRow + 1);
  for (const char* line : kConfigAdvice) {
    ConsoleWrite(line);
    ConsoleEndLine();
  }
  MoveCursor(2, kScreenRows);
  EndProgram(0);
}

// The list is updated last, so a failure before it leaves the caller to be
// served again on the next call.
void ServeCaller() {
  if (EligibleForTime(run.door_lines, run.config)) {
    GrantTime(run.drop_dir, run.config, run.sf_doors_lines);
    WriteBulletins(BulletinVariant::WithGift, run.config);
    AppendCallersLog(run.config, run.sf_doors_lines[kSfDoorsNameLine]);
  } else {
    // The log records gifts of time: no entry for a greeting alone.
    WriteBulletins(BulletinVariant::GreetingOnly, run.config);
  }
  RecordRecipient(run.gift_list, run.door_lines[kDoorSysNameLine]);
}

// Every check comes before the first write, so an error screen leaves all
// files as they were.
[[noreturn]] void RunDoor() {
  StartupLogo();
  if (ArgCount() == 0) ShowErrorScreen(kNoArgument);
  run.drop_dir = ArgText(1);
  if (!FileExists(run.drop_dir + kDoorSysFile)) ShowErrorScreen(kNoDoorSys);
  if (!FileExists(run.drop_dir + kSfDoorsFile)) ShowErrorScreen(kNoSfDoors);
  if (!FileExists("natalbox.cfg")) ShowConfigScreen();
  LoadConfig(run.config);
  LoadGiftList(run.gift_list);
  if (CheckBirthday(run.drop_dir, run.gift_list, run.door_lines) ==
      BirthdayVerdict::GiftDue) {
    ServeCaller();
  }
  EndProgram(0);
}

}  // namespace

void NatalboxMain(int argc, const char* const* argv) {
  // The break key counts from the start, before anything is drawn.
  InstallBreakKey();
  InstallSignalHandlers();
  SetArgs(argc, argv);
  if (UpperCase(ArgText(1)) == "/C") ConfigEditor(run.config);
  RunDoor();
}
